// between_frames.js: the page's drawings between the app's frames, at the display's rate
// (what they show: src/hosts/web/page_between.hpp). The app's frame is drawn whole as ever,
// and its calls are kept; a refresh redraws only the places where what it shows differs
// from what the canvas shows: the playhead's old and new columns, a lit control's touch
// box. Each place is cleared and every kept call that reaches it drawn again in order,
// clipped to it (the playhead's shifted), the marks on top. Nothing is drawn when nothing
// differs, so a paused rhythm costs nothing between frames.
//
// window.stepbeatBetweenFrames(page, ctx) wraps the drawing calls of page.js's `page` (the
// web backends' Module.page) to keep them, and gives page.show (sbw_show); it returns the
// figures { refreshes, idle, drawings, pixels (redrawn, summed), marked (when a press was
// first lit: performance.now() and the app's frame count) }.
'use strict';

window.stepbeatBetweenFrames = function (page, ctx) {
  const draw = { imageDraw: page.imageDraw, fillRect: page.fillRect, text: page.text };
  let frame = { clear: 'rgb(0,0,0)', world: [0, 0, 0, 0], ops: [] };
  // What the canvas shows over the frame: the moved picture's drawn places and the marks.
  let shown = { key: '', marks: '', moves: [], markBoxes: [] };
  const figures = { refreshes: 0, idle: 0, drawings: 0, pixels: 0, marked: [] };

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

  const frameBegin = page.frameBegin;
  page.frameBegin = function (r, g, b, x, y, w, h) {
    frame = { clear: `rgb(${u(r)},${u(g)},${u(b)})`, world: [Math.trunc(x), Math.trunc(y), Math.trunc(x + w), Math.trunc(y + h)], ops: [],
      size: [ctx.canvas.width, ctx.canvas.height] };
    shown = { key: '', marks: '', moves: [], markBoxes: [] };
    return frameBegin.apply(page, arguments);
  };
  page.imageDraw = function (id, x, y, w, h, alpha) {
    frame.ops.push({ f: 'imageDraw', a: [id, x, y, w, h, alpha], id, box: placed(x, y, w, h) });
    return draw.imageDraw.apply(page, arguments);
  };
  page.fillRect = function (x, y, w, h) {
    frame.ops.push({ f: 'fillRect', a: Array.from(arguments), id: -1, box: placed(x, y, w, h) });
    return draw.fillRect.apply(page, arguments);
  };
  page.text = function (font, white, px, x, y, centre, text) {
    frame.ops.push({ f: 'text', a: Array.from(arguments), id: -1, box: texted(px, x, y, centre, text) });
    return draw.text.apply(page, arguments);
  };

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
  // that reaches it (a shifted one at its place in `moves`), then the marks.
  function redraw(place, moves, marks, colour) {
    const [l, t, r, b] = place;
    ctx.save();
    ctx.beginPath();
    ctx.rect(l, t, r - l, b - t);
    ctx.clip();
    ctx.globalAlpha = 1;
    ctx.fillStyle = frame.clear;
    ctx.fillRect(l, t, r - l, b - t);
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
    figures.pixels += (r - l) * (b - t);
  }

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
    const view = [Math.max(frame.world[0], 0), Math.max(frame.world[1], 0), Math.min(frame.world[2], ctx.canvas.width),
      Math.min(frame.world[3], ctx.canvas.height)];
    const moves = new Map(next.moves);
    for (const place of merged(dirty.map((d) => within(d, view)))) redraw(place, moves, marks, [r, g, b, a]);
    if (marks.length && !shown.marks) figures.marked.push({ at: performance.now(), frame: window.stepbeat ? window.stepbeat.frames() : null });
    if (figures.marked.length > 64) figures.marked.shift();
    ++figures.drawings;
    shown = next;
  };

  return figures;
};
