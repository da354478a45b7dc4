// between_frames.js: what the page's canvas draws of each of the app's frames, and its
// drawings between them at the display's rate (what they show: src/hosts/web/page_between.hpp).
// A frame's calls are kept and drawn at its end, and only where they differ from what the
// canvas shows: the calls that came, went or changed (an image that became ready to draw
// counts as changed), and what a drawing between frames put over the last frame. Each such
// place is cleared and every call of the frame that reaches it drawn again in order,
// clipped to it. A frame is drawn whole when there is no frame before it on the canvas, the
// canvas, its clear colour or the world's place on it changed, the pictures were dropped,
// calls left alone changed their order, or the places would cover most of it. A refresh
// between frames redraws the same way the places where what it shows differs: the
// playhead's old and new columns, a lit control's touch box (the playhead's calls shifted,
// the marks on top). Nothing is drawn when nothing differs, so a paused rhythm costs
// nothing between frames.
//
// window.stepbeatBetweenFrames(page, ctx) wraps the drawing calls of page.js's `page` (the
// web backends' Module.page) to keep them, and gives page.show (sbw_show); it returns the
// figures { refreshes, idle, drawings, pixels (redrawn between frames, summed), marked (when
// a press was first lit: performance.now() and the app's frame count), frames, whole (of
// them, drawn whole), framePixels (redrawn in frames drawn in places, summed) } and
// redrawWhole() (the last frame drawn whole again, for the page's checks).
'use strict';

window.stepbeatBetweenFrames = function (page, ctx) {
  const draw = { imageDraw: page.imageDraw, fillRect: page.fillRect, text: page.text };
  let frame = { clear: 'rgb(0,0,0)', world: [0, 0, 0, 0], clip: [0, 0, 0, 0], ops: [] };
  // The frame the canvas shows (null: none yet, or it must be drawn whole).
  let onCanvas = null;
  // What the canvas shows over the frame: the moved picture's drawn places and the marks.
  let shown = { key: '', marks: '', moves: [], markBoxes: [] };
  const figures = { refreshes: 0, idle: 0, drawings: 0, pixels: 0, marked: [], frames: 0, whole: 0, framePixels: 0 };

  const u = (v) => Math.round(Math.min(Math.max(v, 0), 1) * 255);
  // Where a call lands, [left, top, right, bottom] in whole pixels, as page.js puts it.
  const placed = (x, y, w, h) => {
    const l = Math.trunc(x), t = Math.trunc(y);
    return [l, t, l + Math.max(1, Math.trunc(w)), t + Math.max(1, Math.trunc(h))];
  };
  // A text's place, generously: no glyph of the app's faces is wider than an em and a
  // half, nor a line taller than one and a half.
  const texted = (px, x, y, centre, text) => {
    const lines = text.split('\n');
    const w = Math.max(...lines.map((l) => l.length)) * px * 1.5 + px;
    const l = centre ? x - w / 2 : x - px;
    return [Math.floor(l), Math.floor(y - px), Math.ceil(l + w + px), Math.ceil(y + (lines.length + 1) * px * 1.5)];
  };

  const frameBegin = page.frameBegin, frameEnd = page.frameEnd, imagesDrop = page.imagesDrop;
  // A frame's calls are kept as they come and drawn at its end.
  page.frameBegin = function (r, g, b, x, y, w, h) {
    // The world's place on the canvas, and the whole pixels it reaches into.
    frame = { clear: `rgb(${u(r)},${u(g)},${u(b)})`, world: [Math.floor(x), Math.floor(y), Math.ceil(x + w), Math.ceil(y + h)],
      clip: [x, y, w, h], ops: [], size: [ctx.canvas.width, ctx.canvas.height], args: Array.from(arguments) };
  };
  const keep = (f, a, id, box) => frame.ops.push({ f, a, id, box, key: f + '|' + a.join('|') + (id >= 0 && !page.imageReady(id) ? '|-' : '') });
  page.imageDraw = function (id, x, y, w, h, alpha) { keep('imageDraw', [id, x, y, w, h, alpha], id, placed(x, y, w, h)); };
  page.fillRect = function (x, y, w, h) { keep('fillRect', Array.from(arguments), -1, placed(x, y, w, h)); };
  page.text = function (font, white, px, x, y, centre, text) { keep('text', Array.from(arguments), -1, texted(px, x, y, centre, text)); };
  // New pictures at a new density: what the canvas shows is drawn with the old ones.
  page.imagesDrop = function () {
    onCanvas = null;
    return imagesDrop.apply(page, arguments);
  };
  // A browser may drop a hidden page's canvas pixels (and say so once it has them again):
  // the first frame after is drawn whole.
  ctx.canvas.addEventListener('contextrestored', () => { onCanvas = null; });
  document.addEventListener('visibilitychange', () => { onCanvas = null; });

  const shift = (box, dx) => [Math.trunc(box[0] + dx), box[1], Math.trunc(box[0] + dx) + (box[2] - box[0]), box[3]];
  const meets = (a, b) => a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
  const within = (r, c) => [Math.max(r[0], c[0]), Math.max(r[1], c[1]), Math.min(r[2], c[2]), Math.min(r[3], c[3])];
  // Overlapping or touching places become one.
  function merged(rects) {
    const out = [];
    for (let r of rects) {
      if (r[2] <= r[0] || r[3] <= r[1]) continue;
      for (let i = 0; i < out.length;) {
        const o = out[i];
        if (r[0] <= o[2] && o[0] <= r[2] && r[1] <= o[3] && o[1] <= r[3]) {
          r = [Math.min(r[0], o[0]), Math.min(r[1], o[1]), Math.max(r[2], o[2]), Math.max(r[3], o[3])];
          out.splice(i, 1);
          i = 0;
        } else {
          ++i;
        }
      }
      out.push(r);
    }
    return out;
  }

  // One place drawn again: cleared to the frame's colour, then every call of the frame
  // that reaches it (a shifted one at its place in `moves`), then the marks; its pixels.
  function redraw(place, moves, marks, colour) {
    const [l, t, r, b] = place;
    ctx.save();
    ctx.beginPath();
    ctx.rect(l, t, r - l, b - t);
    ctx.clip();
    ctx.globalAlpha = 1;
    ctx.fillStyle = frame.clear;
    ctx.fillRect(l, t, r - l, b - t);
    // As a frame drawn whole: over the clear colour, within the world's place, whose edge
    // may cut a pixel.
    ctx.beginPath();
    ctx.rect(...frame.clip);
    ctx.clip();
    frame.ops.forEach((op, i) => {
      const moved = moves.get(i);
      if (!meets(moved || op.box, place)) return;
      if (!moved) return draw[op.f].apply(page, op.a);
      const a = op.a.slice();
      a[1] += moved[0] - op.box[0];
      draw.imageDraw.apply(page, a);
    });
    for (const m of marks) if (meets(placed(...m), place)) draw.fillRect.call(page, m[0], m[1], m[2], m[3], ...colour);
    ctx.restore();
    return (r - l) * (b - t);
  }

  // The whole pixels of the canvas the frame's world reaches.
  const viewOf = (f) => [Math.max(f.world[0], 0), Math.max(f.world[1], 0), Math.min(f.world[2], ctx.canvas.width),
    Math.min(f.world[3], ctx.canvas.height)];

  function drawWhole() {
    frameBegin.apply(page, frame.args);
    for (const op of frame.ops) draw[op.f].apply(page, op.a);
    frameEnd.apply(page);
  }

  // Where the calls of `now` differ from those of `was`: the places of the calls that
  // came, went or changed, the calls both begin and end with left alone, the rest matched
  // one for one; null when calls left alone changed their order.
  function differing(was, now) {
    let head = 0;
    while (head < was.length && head < now.length && was[head].key === now[head].key) ++head;
    let tail = 0;
    while (tail < was.length - head && tail < now.length - head &&
           was[was.length - 1 - tail].key === now[now.length - 1 - tail].key) ++tail;
    const before = was.slice(head, was.length - tail), after = now.slice(head, now.length - tail);
    const free = new Map();
    before.forEach((op, i) => {
      const list = free.get(op.key);
      if (list) list.push(i);
      else free.set(op.key, [i]);
    });
    const places = [], matched = new Array(before.length).fill(false);
    let last = -1;
    for (const op of after) {
      const list = free.get(op.key);
      if (!list || !list.length) {
        places.push(op.box);
        continue;
      }
      const i = list.shift();
      if (i < last) return null;
      last = i;
      matched[i] = true;
    }
    before.forEach((op, i) => { if (!matched[i]) places.push(op.box); });
    return places;
  }

  page.frameEnd = function () {
    ++figures.frames;
    const was = onCanvas;
    onCanvas = frame;
    const canvas = ctx.canvas;
    const same = was && was.clear === frame.clear && was.world.join() === frame.world.join() &&
      was.size[0] === canvas.width && was.size[1] === canvas.height &&
      frame.size[0] === canvas.width && frame.size[1] === canvas.height;
    let dirty = same ? differing(was.ops, frame.ops) : null;
    if (dirty) {
      // What the last drawing between frames put over that frame.
      for (const [i, p] of shown.moves) dirty.push(p, was.ops[i].box);
      dirty.push(...shown.markBoxes);
    }
    shown = { key: '', marks: '', moves: [], markBoxes: [] };
    const view = viewOf(frame);
    const places = dirty ? merged(dirty.map((d) => within(d, view))) : null;
    const area = places ? places.reduce((n, p) => n + (p[2] - p[0]) * (p[3] - p[1]), 0) : 0;
    if (!places || area > 0.6 * (view[2] - view[0]) * (view[3] - view[1])) {
      ++figures.whole;
      drawWhole();
      return;
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    const none = new Map();
    for (const place of places) figures.framePixels += redraw(place, none, [], null);
  };

  figures.redrawWhole = function () {
    if (!onCanvas) return;
    frame = onCanvas;
    drawWhole();
  };

  // Where each shifted call lands: [[index in frame.ops, its place], ...].
  function shifted(moved, dx) {
    const out = [];
    if (moved < 0) return out;
    frame.ops.forEach((op, i) => {
      if (op.id !== moved) return;
      const p = shift(op.box, dx);
      if (p[0] !== op.box[0]) out.push([i, p]);
    });
    return out;
  }

  // sbw_show: the moved picture (-1: none) dx pixels on, and the marks (x, y, w, h, ...).
  page.show = function (moved, dx, boxes, r, g, b, a) {
    ++figures.refreshes;
    // A canvas resized since the frame (and so cleared) waits for the next frame.
    if (frame.size && (frame.size[0] !== ctx.canvas.width || frame.size[1] !== ctx.canvas.height)) return;
    const marks = [];
    for (let i = 0; boxes && i < boxes.length; i += 4) marks.push([boxes[i], boxes[i + 1], boxes[i + 2], boxes[i + 3]]);
    const next = { moves: shifted(moved, dx), markBoxes: marks.map((m) => placed(...m)) };
    next.key = next.moves.map(([i, p]) => i + '@' + p[0]).join();
    next.marks = next.markBoxes.map((m) => m.join()).join(';');
    if (next.key === shown.key && next.marks === shown.marks) {
      ++figures.idle;
      return;
    }
    const dirty = [];
    if (next.key !== shown.key) {
      // Each call shifted before or now: where the canvas shows it, and where it goes.
      const was = new Map(shown.moves || []), now = new Map(next.moves);
      for (const i of new Set([...was.keys(), ...now.keys()])) dirty.push(was.get(i) || frame.ops[i].box, now.get(i) || frame.ops[i].box);
    }
    if (next.marks !== shown.marks) dirty.push(...(shown.markBoxes || []), ...next.markBoxes);
    const view = viewOf(frame);
    const moves = new Map(next.moves);
    for (const place of merged(dirty.map((d) => within(d, view)))) figures.pixels += redraw(place, moves, marks, [r, g, b, a]);
    if (marks.length && !shown.marks) figures.marked.push({ at: performance.now(), frame: window.stepbeat ? window.stepbeat.frames() : null });
    if (figures.marked.length > 64) figures.marked.shift();
    ++figures.drawings;
    shown = next;
  };

  return figures;
};
