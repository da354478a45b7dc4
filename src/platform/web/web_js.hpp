// web_js.hpp: what the page's JavaScript does for the web backends: the functions of
// web_library.js (linked with --js-library), each a thin call into the page's script.
// Coordinates are device pixels of the page's canvas; colours straight alpha, 0..1.
#pragma once

#include <cstdint>

extern "C" {
// Drawing (web_canvas.cpp).
// Clears the canvas to the colour and limits the frame's drawing to the world's rectangle.
void sbw_frame_begin(float r, float g, float b, double x, double y, double w, double h);
void sbw_frame_end();
void sbw_images_drop();
// A picture of w x h pixels (rgba: straight-alpha rows; null: all transparent), kept by id.
void sbw_image_upload(int id, int w, int h, const uint8_t* rgba);
// Rows [row0, row0 + rows) of picture id, w x h pixels, painted a band at a time (the
// first band starts it; a call with row0 == h ends it, and the picture is then kept by id).
void sbw_image_band(int id, int w, int h, int row0, int rows, const uint8_t* rgba);
// A text painted onto picture id; (x, y) its top-left pixel, or its top centre.
void sbw_image_caption(int id, const char* text, int font, int px, double x, double y, int centre, float r, float g,
                       float b, float a);
void sbw_image_draw(int id, double x, double y, double w, double h, double alpha);
void sbw_fill_rect(double x, double y, double w, double h, float r, float g, float b, float a);
// A text in face `font` (a Font) at px pixels per em; (x, y): its top-left or top centre;
// '\n' breaks lines.
void sbw_text(int font, int white, int px, double x, double y, int centre, const char* text);
// Over the last frame: every drawing of picture `moved` (-1: none) dx pixels to the right,
// and n boxes (x, y, w, h, in `boxes`) filled with the colour on top; drawn where that
// differs from what the canvas shows.
void sbw_show(int moved, double dx, const double* boxes, int n, float r, float g, float b, float a);
// The page's services (web_services.cpp, web_storage.cpp).
void sbw_prompt_open(int id, const char* question, const char* answer);
void sbw_link_open(const char* url);
// 1: handed to the share sheet; 0: put on the clipboard; 2: neither could take it.
int sbw_link_share(const char* url);
// The file at `path` (in the data directory) was stored or removed: the page writes it back.
void sbw_storage_sync(const char* path);
// 1 when the page can keep files across a reload (IndexedDB), 0 when it cannot.
int sbw_storage_kept();
// The files of an export (paths in the page's memory), offered to the user: 1 to the
// share sheet, 0 as downloads; the page removes them once taken.
int sbw_export_offer(const char* wav, const char* mid);
double sbw_display_width();
double sbw_display_height();
void sbw_power_saving(int on);
// The scripted run's trace: a device at `path` whose writes go to the page as they come;
// false when it could not be made.
int sbw_trace_sink(const char* path);
// The user's own sounds (web/own_sounds.js): opens the file picker for asset's sound; the
// file comes back through sb_own_sound_file(). Fetches and decodes the built-in sound of
// asset again; it comes back through sb_own_sound_builtin().
void sbw_own_sound_pick(int asset);
void sbw_own_sound_builtin(int asset);
// A sound the user has replaced, as the page's own mixer takes it (for the worklet).
void sbw_sound_replaced(int asset, const float* samples, int frames);
}
