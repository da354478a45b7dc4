// web_library.js: the web backends' calls into the page (web_js.hpp), linked with
// --js-library. Each hands its arguments to Module.page, the page's own script (web/page.js),
// which owns the canvas, the dialog, the audio and the stored files.
// (Plain ES5: Emscripten 3.1.6's optimiser reads this file.)
mergeInto(LibraryManager.library, {
  sbw_frame_begin: function (r, g, b, x, y, w, h) { Module.page.frameBegin(r, g, b, x, y, w, h); },
  sbw_frame_end: function () { Module.page.frameEnd(); },
  sbw_images_drop: function () { Module.page.imagesDrop(); },
  sbw_image_upload: function (id, w, h, rgba) {
    Module.page.imageUpload(id, w, h, rgba ? HEAPU8.subarray(rgba, rgba + w * h * 4) : null);
  },
  sbw_image_band: function (id, w, h, row0, rows, rgba) {
    Module.page.imageBand(id, w, h, row0, rows, rgba ? HEAPU8.subarray(rgba, rgba + w * rows * 4) : null);
  },
  sbw_image_caption: function (id, text, font, px, x, y, centre, r, g, b, a) {
    Module.page.imageCaption(id, UTF8ToString(text), font, px, x, y, centre, r, g, b, a);
  },
  sbw_image_draw: function (id, x, y, w, h, alpha) { Module.page.imageDraw(id, x, y, w, h, alpha); },
  sbw_fill_rect: function (x, y, w, h, r, g, b, a) { Module.page.fillRect(x, y, w, h, r, g, b, a); },
  sbw_show: function (moved, dx, boxes, n, r, g, b, a) {
    Module.page.show(moved, dx, n > 0 ? HEAPF64.subarray(boxes >> 3, (boxes >> 3) + 4 * n) : null, r, g, b, a);
  },
  sbw_text: function (font, white, px, x, y, centre, text) {
    Module.page.text(font, white, px, x, y, centre, UTF8ToString(text));
  },
  sbw_prompt_open: function (id, question, answer) {
    Module.page.promptOpen(id, UTF8ToString(question), UTF8ToString(answer));
  },
  sbw_link_open: function (url) { Module.page.linkOpen(UTF8ToString(url)); },
  sbw_link_share: function (url) { return Module.page.linkShare(UTF8ToString(url)); },
  sbw_storage_sync: function (path) { Module.page.storageSync(UTF8ToString(path)); },
  sbw_storage_kept: function () { return Module.page.storageKept() ? 1 : 0; },
  sbw_export_offer: function (wav, mid) { return Module.page.exportOffer(UTF8ToString(wav), UTF8ToString(mid)); },
  sbw_display_width: function () { return Module.page.displayWidth(); },
  sbw_display_height: function () { return Module.page.displayHeight(); },
  sbw_power_saving: function (on) { Module.page.powerSaving(on); },
  sbw_trace_sink: function (path) { return Module.page.traceSink(UTF8ToString(path)) ? 1 : 0; },
  // The user's own sounds: web/own_sounds.js.
  sbw_own_sound_pick: function (asset) { window.stepbeatOwnSounds.pick(asset); },
  sbw_own_sound_builtin: function (asset) { window.stepbeatOwnSounds.builtin(asset); },
  sbw_sound_replaced: function (asset, samples, frames) {
    Module.page.soundReplaced(asset, frames > 0 ? HEAPF32.subarray(samples >> 2, (samples >> 2) + frames) : new Float32Array(0));
  }
});
