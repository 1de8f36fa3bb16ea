/*
 * Picks one lyric text from the tags of an open audio file, using TagLib. read_tag_lyrics opens a
 * stream on a duplicated descriptor and gives the parsed file to best_lyrics, which tries
 * synchronised ID3v2 frames and then the list that lyric_texts gathers. The order of gathering
 * matters, because the first LRC text wins, and without one the first text left. Blank and
 * oversized texts are dropped before that choice.
 */
#include "host/lyric_files/tag_lyrics.h"

#include <fcntl.h>
#include <taglib/aifffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "host/lyric_files/lyric_texts.h"

namespace mirl::lyric_files {
namespace {

std::string utf8(const TagLib::String& text) {
  return text.to8Bit(true);
}

using SylTFrame = TagLib::ID3v2::SynchronizedLyricsFrame;

// The frame's lines as LRC, when its times are milliseconds: MPEG frame counts would need the
// stream's frame length, which a tag alone does not carry.
std::optional<std::string> synced_frame_as_lrc(const SylTFrame& frame) {
  if (frame.timestampFormat() != SylTFrame::AbsoluteMilliseconds) return std::nullopt;
  std::vector<TimedText> entries;
  for (const auto& entry : frame.synchedText()) entries.push_back({entry.time, utf8(entry.text)});
  if (entries.empty()) return std::nullopt;
  return timed_texts_to_lrc(entries);
}

// A frame of lyrics first, then any other synchronised text.
std::optional<std::string> synced_lyrics(const TagLib::ID3v2::Tag& tag) {
  const auto& frames = tag.frameListMap()["SYLT"];
  // The first pass takes only frames of type Lyrics and the second only the others, so a lyrics
  // frame wins even when it is stored later. A frame that gives no LRC does not end the search.
  for (const bool want_lyrics : {true, false}) {
    for (const auto* frame : frames) {
      const auto* synced = dynamic_cast<const SylTFrame*>(frame);
      if (synced == nullptr || (synced->type() == SylTFrame::Lyrics) != want_lyrics) continue;
      if (auto lrc = synced_frame_as_lrc(*synced)) return lrc;
    }
  }
  return std::nullopt;
}

void add_unsynced_lyrics(const TagLib::ID3v2::Tag& tag, std::vector<std::string>& texts) {
  for (const auto* frame : tag.frameListMap()["USLT"]) {
    if (const auto* lyrics = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame))
      texts.push_back(utf8(lyrics->text()));
  }
}

void add_xiph_lyrics(const TagLib::Ogg::XiphComment& comment, std::vector<std::string>& texts) {
  const auto& fields = comment.fieldListMap();
  // This order sets the preference, not the order in the file: SYNCEDLYRICS is added first even
  // when it is stored last.
  for (const char* key : {"SYNCEDLYRICS", "LYRICS", "UNSYNCEDLYRICS"}) {
    const auto field = fields.find(key);
    if (field == fields.end()) continue;
    for (const auto& value : field->second) texts.push_back(utf8(value));
  }
}

// The ID3v2 accessors belong to the concrete file classes, hence the casts. The has check comes
// first because a tag object can exist when the file itself holds no such tag.
const TagLib::ID3v2::Tag* id3v2_tag(TagLib::File* file) {
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file))
    return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file))
    return flac->hasID3v2Tag() ? flac->ID3v2Tag() : nullptr;
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
    return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
  if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file))
    return aiff->hasID3v2Tag() ? aiff->tag() : nullptr;
  return nullptr;
}

const TagLib::Ogg::XiphComment* xiph_comment(TagLib::File* file) {
  // The tag() of a FLAC file is a union of its tags, so the cast below would give null for it.
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file))
    return flac->hasXiphComment() ? flac->xiphComment() : nullptr;
  // Ogg Vorbis, Opus, Speex and Ogg FLAC all carry their tags as a Vorbis comment.
  return dynamic_cast<const TagLib::Ogg::XiphComment*>(file->tag());
}

// The tag texts in the order they are preferred.
std::vector<std::string> lyric_texts(TagLib::File* file) {
  std::vector<std::string> texts;
  if (const auto* comment = xiph_comment(file)) add_xiph_lyrics(*comment, texts);
  if (const auto* tag = id3v2_tag(file)) add_unsynced_lyrics(*tag, texts);
  if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file); mp4 != nullptr && mp4->hasMP4Tag()) {
    // MP4 item names are Latin-1: the first byte is "©".
    for (const auto& text : mp4->tag()->item("\251lyr").toStringList()) texts.push_back(utf8(text));
  }
  // The generic map also covers formats handled above, so reading it every time would list the
  // same text twice.
  if (texts.empty()) {
    const TagLib::PropertyMap properties = file->properties();
    for (const auto& text : properties["LYRICS"]) texts.push_back(utf8(text));
  }
  return texts;
}

bool is_blank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::optional<TagLyrics> best_lyrics(TagLib::File* file) {
  if (const auto* tag = id3v2_tag(file)) {
    // An oversized synchronised text is not cut; the search goes on with the other tags.
    if (auto lrc = synced_lyrics(*tag); lrc && lrc->size() <= max_lyric_bytes)
      return TagLyrics{LyricFormat::lrc, std::move(*lrc)};
  }
  std::vector<std::string> texts;
  for (auto& text : lyric_texts(file)) {
    if (!is_blank(text) && text.size() <= max_lyric_bytes) texts.push_back(std::move(text));
  }
  // The whole list is searched for LRC before plain text is considered: a plain LYRICS followed by
  // a timed USLT gives the USLT.
  for (auto& text : texts) {
    if (is_lrc_text(text)) return TagLyrics{LyricFormat::lrc, std::move(text)};
  }
  if (texts.empty()) return std::nullopt;
  return TagLyrics{LyricFormat::text, std::move(texts.front())};
}

}  // namespace

std::optional<TagLyrics> read_tag_lyrics(int fd) {
  // TagLib's stream closes the descriptor it gets, so it gets a copy of its own.
  const int stream_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  // The copy shares its file offset with the caller's descriptor, so this rewinds both, and a
  // descriptor that was already read still works.
  if (stream_fd < 0 || lseek(stream_fd, 0, SEEK_SET) != 0) {
    if (stream_fd >= 0) close(stream_fd);
    return std::nullopt;
  }
  TagLib::FileStream stream(stream_fd, true);
  if (!stream.isOpen()) {
    close(stream_fd);
    return std::nullopt;
  }
  // The stream is declared before the file that reads from it, so it is destroyed after it. The
  // false skips the audio properties, as only tags are needed.
  const TagLib::FileRef file(&stream, false);
  if (file.isNull() || file.file() == nullptr || !file.file()->isValid()) return std::nullopt;
  return best_lyrics(file.file());
}

}  // namespace mirl::lyric_files
