/* The floor under the live window (bench/live_app.py ... floor): the least a window can cost
 * that moves one bar across it at the app's frame rate, by the same means the app's window
 * uses. SDL's window pixels (its software path, as the app's renderer takes), the two
 * places the bar left and entered handed to the display (SDL_UpdateWindowSurfaceRects),
 * a wait for the next frame that also takes the window's events (SDL_WaitEventTimeout),
 * and an audio device of the app's format and buffer whose callback writes silence.
 * Nothing else: no drawing calls, no diff, no app.
 *
 * usage: window_floor WIDTH HEIGHT FPS SECONDS
 */
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void silence(void* userdata, Uint8* stream, int len) {
    (void)userdata;
    memset(stream, 0, (size_t)len);
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: window_floor WIDTH HEIGHT FPS SECONDS\n");
        return 2;
    }
    const int w = atoi(argv[1]), h = atoi(argv[2]);
    const double fps = atof(argv[3]), seconds = atof(argv[4]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "window_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("window_floor", 0, 0, w, h, 0);
    SDL_Surface* pixels = window ? SDL_GetWindowSurface(window) : NULL;
    if (!pixels) {
        fprintf(stderr, "window_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioSpec want, have;
    SDL_zero(want);
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = silence;
    const SDL_AudioDeviceID audio = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
    if (audio) SDL_PauseAudioDevice(audio, 0);
    const Uint32 ground = SDL_MapRGB(pixels->format, 16, 20, 30), bar = SDL_MapRGB(pixels->format, 255, 255, 255);
    SDL_FillRect(pixels, NULL, ground);
    SDL_UpdateWindowSurface(window);
    const double tick = (double)SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    /* 16 of the app's 1280 units a frame, the playhead's 24 wide over the grid's height. */
    const int step = w * 16 / 1280, bar_w = w * 24 / 1280, top = h / 3, bar_h = h / 2;
    int x = 0;
    long long frames = 0;
    for (;;) {
        const double now = (double)(SDL_GetPerformanceCounter() - start) / tick;
        if (now >= seconds) break;
        const double due = (double)frames / fps;
        if (now < due) {
            SDL_WaitEventTimeout(NULL, (int)((due - now) * 1000) + 1);
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (e.type == SDL_QUIT) return 0;
            continue;
        }
        ++frames;
        SDL_Rect places[2] = {{x, top, bar_w, bar_h}, {0, top, bar_w, bar_h}};
        SDL_FillRect(pixels, &places[0], ground);
        x = (x + step) % (w - bar_w);
        places[1].x = x;
        SDL_FillRect(pixels, &places[1], bar);
        SDL_UpdateWindowSurfaceRects(window, places, 2);
    }
    fprintf(stderr, "window_floor: frames %lld, audio %s\n", frames, audio ? SDL_GetCurrentAudioDriver() : "none");
    SDL_Quit();
    return 0;
}
