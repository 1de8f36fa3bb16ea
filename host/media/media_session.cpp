#include "host/media/media_session.h"
