// Local stand-ins for the three lyric services the page calls itself: LRCLIB, the AMLL TTML
// database and LiriQo, on one plain-HTTP port of 127.0.0.1, each under its own path prefix.
// They answer with the CORS headers the real services send, so the page's requests pass the
// same checks as in production. A test scripts the answers by changing `answers`.
//
//   const services = await startLyricServices();
//   MIRL_TEST_SERVICE_LRCLIB = services.lrclib      (…/lrclib)
//   MIRL_TEST_SERVICE_AMLL   = services.amll        (…/amll/)
//   MIRL_TEST_SERVICE_LIRIQO = services.liriqo      (…/liriqo)
//
// `services.environment()` gives these variables, plus catalog addresses that fail at once
// without leaving the machine, for any app whose player would otherwise start real lookups.
import { once } from 'node:events';
import { createServer } from 'node:http';

const CORS = {
  'access-control-allow-origin': '*',
  'access-control-allow-methods': 'GET',
  'access-control-max-age': '600',
};

// Nothing is known until a test says so: LRCLIB has no record, the AMLL index is empty, and
// LiriQo answers without a recording.
function emptyAnswers() {
  return {
    lrclibExact: null,
    lrclibSearch: [],
    amllIndex: [],
    // File name -> TTML text; a name that is not here answers 404.
    amllFiles: {},
    liriqo: {},
  };
}

export async function startLyricServices() {
  const services = {
    answers: emptyAnswers(),
    // Every GET, as "<prefix> <path>?<query>", in order.
    requests: [],
  };

  const server = createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://fake');
    if (request.method === 'OPTIONS') {
      // The preflight of LRCLIB's own client header.
      response.writeHead(204, {
        ...CORS,
        'access-control-allow-headers': request.headers['access-control-request-headers'] ?? '',
      });
      response.end();
      return;
    }
    const [, prefix = '', ...rest] = url.pathname.split('/');
    const path = `/${rest.join('/')}`;
    services.requests.push(`${prefix} ${path}${url.search}`);
    const send = (status, body, type = 'application/json') => {
      response.writeHead(status, { ...CORS, 'content-type': type });
      response.end(typeof body === 'string' ? body : JSON.stringify(body));
    };
    const { answers } = services;
    if (prefix === 'lrclib' && path === '/api/get') {
      if (answers.lrclibExact === null) send(404, { code: 404, name: 'TrackNotFound' });
      else send(200, answers.lrclibExact);
    } else if (prefix === 'lrclib' && path === '/api/search') {
      send(200, answers.lrclibSearch);
    } else if (prefix === 'amll' && path === '/metadata/raw-lyrics-index.jsonl') {
      send(200, answers.amllIndex.map((entry) => `${JSON.stringify(entry)}\n`).join(''), 'text/plain');
    } else if (prefix === 'amll' && path.startsWith('/raw-lyrics/')) {
      const file = answers.amllFiles[path.slice('/raw-lyrics/'.length)];
      if (file === undefined) send(404, 'not found', 'text/plain');
      else send(200, file, 'application/ttml+xml');
    } else if (prefix === 'liriqo' && path === '/v1/lyrics') {
      send(200, answers.liriqo);
    } else {
      send(404, 'no such path', 'text/plain');
    }
  });
  server.listen(0, '127.0.0.1');
  await once(server, 'listening');
  const origin = `http://127.0.0.1:${server.address().port}`;
  return Object.assign(services, {
    origin,
    lrclib: `${origin}/lrclib`,
    amll: `${origin}/amll/`,
    liriqo: `${origin}/liriqo`,
    // The app's test variables: the three services here, and the host's catalogs pointed at
    // this plain-HTTP port under https, whose handshake fails locally. A case that fakes the
    // catalogs overrides the two catalog variables.
    environment() {
      return {
        MIRL_TEST_SERVICE_LRCLIB: `${origin}/lrclib`,
        MIRL_TEST_SERVICE_AMLL: `${origin}/amll/`,
        MIRL_TEST_SERVICE_LIRIQO: `${origin}/liriqo`,
        MIRL_TEST_CATALOG_LRCMUX: `https://127.0.0.1:${server.address().port}/no-catalog`,
        MIRL_TEST_CATALOG_BETTERLYRICS: `https://127.0.0.1:${server.address().port}/no-catalog`,
      };
    },
    // The GETs made to one service since the start, or since `from`.
    requestsTo(prefix, from = 0) {
      return services.requests.slice(from).filter((line) => line.startsWith(`${prefix} `));
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  });
}
