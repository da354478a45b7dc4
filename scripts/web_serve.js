#!/usr/bin/env node
// web_serve.js: serves the built page as any static host should (scripts/web.sh serve;
// the browser tests and benches use it too):
//   - a file's precompressed copy (FILE.br, else FILE.gz, made by web/stage.py) to a
//     browser that takes that encoding, with Content-Encoding and the file's own
//     Content-Type, and Vary: Accept-Encoding;
//   - files named after their content (page.0123456789.js) cached for a year and never
//     asked for again; the rest (index.html, sw.js, the manifest) checked every time
//     (no-cache, with an ETag, so an unchanged file costs a 304);
//   - / is index.html; nothing outside the folder.
// usage: node web_serve.js DIR [PORT]    (127.0.0.1 only; PORT 0 picks a free one)
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.woff2': 'font/woff2', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json', '.wav': 'audio/wav', '.txt': 'text/plain; charset=utf-8',
};
const VERSIONED = /\.[0-9a-f]{10}\.[a-z0-9]+$/;

function pickEncoding(accept, file) {
  const takes = (enc) => new RegExp(`(^|[,\\s])${enc}(;q=(?!0(\\.0*)?\\b)[0-9.]+)?\\s*(,|$)`).test(accept || '');
  for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) if (takes(enc) && fs.existsSync(file + ext)) return [enc, file + ext];
  return [null, file];
}

// Serves dir on 127.0.0.1:port; resolves to { url, server, close() }. onRequest(req, res
// info) sees every answer (for measurements).
function serve(dir, { port = 0, onRequest = null } = {}) {
  const root = path.resolve(dir);
  // A scripted run comes in the URL: a long script makes a long request line.
  const server = http.createServer({ maxHeaderSize: 8 << 20 }, (req, res) => {
    const answer = (status, headers = {}, body = null) => {
      res.writeHead(status, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      if (onRequest) onRequest(req, { status, headers, bytes: body ? body.length : 0 });
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return answer(405, { Allow: 'GET, HEAD' });
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch (e) { return answer(400); }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(root, rel);
    if (!file.startsWith(root + path.sep) || rel.endsWith('.br') || rel.endsWith('.gz')) return answer(404);
    let stat;
    try { stat = fs.statSync(file); } catch (e) { return answer(404); }
    if (!stat.isFile()) return answer(404);
    const [encoding, source] = pickEncoding(req.headers['accept-encoding'], file);
    const body = fs.readFileSync(source);
    const etag = `"${crypto.createHash('sha1').update(body).digest('hex').slice(0, 20)}${encoding ? '-' + encoding : ''}"`;
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': VERSIONED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
      ETag: etag,
      Vary: 'Accept-Encoding',
      'X-Content-Type-Options': 'nosniff',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    if ((req.headers['if-none-match'] || '').split(/\s*,\s*/).includes(etag)) return answer(304, headers);
    headers['Content-Length'] = body.length;
    answer(200, headers, body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({ url: `http://127.0.0.1:${server.address().port}/`, server,
      close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); }) }));
  });
}

module.exports = { serve };

if (require.main === module) {
  const [dir, port = '8000'] = process.argv.slice(2);
  if (!dir || !fs.existsSync(path.join(dir, 'index.html'))) {
    console.error('usage: node web_serve.js DIR [PORT]    (DIR: the built page, with its index.html)');
    process.exit(2);
  }
  serve(dir, { port: Number(port) }).then((s) => console.log(`stepbeat: serving ${path.resolve(dir)} on ${s.url} (Ctrl-C stops)`),
    (e) => { console.error(`stepbeat: cannot serve on port ${port}: ${e.message}`); process.exit(1); });
}
