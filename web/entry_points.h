#pragma once
// The page's modules' entry points, each declared once: the C++ that
// defines one includes this header, so that its definition is the one
// declared, and web/entry_points.py makes from it the page's typed calls of
// each module (velkoraPageCalls, velkoraLabCalls), so that no script spells
// an entry point's argument types. Each is exported by its
// EMSCRIPTEN_KEEPALIVE. A velkora_text goes in as the page's string (through
// the heap, see page/module-call.js) and comes out as one; every other
// argument and answer is a number, an address in the module's memory for
// a pointer.

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#define EMSCRIPTEN_KEEPALIVE
#endif

// A NUL-ended UTF-8 text that the page hands over or is given as a string.
typedef const char* velkora_text;

extern "C" {

// --- Both modules
// language_page.cpp
EMSCRIPTEN_KEEPALIVE velkora_text velkora_language(velkora_text code);

// --- The page's module (createVelkora)
// address_page.cpp
EMSCRIPTEN_KEEPALIVE velkora_text velkora_address(velkora_text load, velkora_text total, velkora_text point,
                                                  velkora_text language, int projector);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_link_parts(velkora_text fragment);
// map_page.cpp
EMSCRIPTEN_KEEPALIVE velkora_text velkora_map_add_rows(const double* block, int doubles);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_map_draw(int width, int height, double ratio);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_map_cell_at(int width, int height, int x, int y, int separator);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_map_key(velkora_text key, int separator);
EMSCRIPTEN_KEEPALIVE const char* velkora_map_csv(); // a long text, read from its address
// map_worker.cpp
EMSCRIPTEN_KEEPALIVE const double* velkora_map_rows(int totalMinutes, int firstLoad, int loadStep);
EMSCRIPTEN_KEEPALIVE int velkora_map_rows_length();
EMSCRIPTEN_KEEPALIVE int velkora_map_simd();
// unpack_page.cpp
EMSCRIPTEN_KEEPALIVE const char* velkora_unpack(velkora_text packed); // the bytes, at an address
// velkora_web.cpp
EMSCRIPTEN_KEEPALIVE velkora_text velkora_languages();
EMSCRIPTEN_KEEPALIVE velkora_text velkora_page_language(velkora_text linked, velkora_text stored,
                                                        velkora_text browser);
EMSCRIPTEN_KEEPALIVE int velkora_page_separator(velkora_text browserLanguage, velkora_text browserMark);
EMSCRIPTEN_KEEPALIVE void velkora_reset();
EMSCRIPTEN_KEEPALIVE velkora_text velkora_form_texts();
EMSCRIPTEN_KEEPALIVE int velkora_typed_accepted(int field, velkora_text text);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_draw(int width, int height, double ratio, velkora_text pointText);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_draw_halflife(int width, int height, double ratio);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_compute(velkora_text load, velkora_text total, velkora_text point,
                                                  int separator, int withSamples);
EMSCRIPTEN_KEEPALIVE double velkora_ln_sum(int count);

// --- The measurement's module (createVelkoraLab)
// measurement_page.cpp
EMSCRIPTEN_KEEPALIVE velkora_text velkora_measurement_texts();
EMSCRIPTEN_KEEPALIVE velkora_text velkora_element_texts();
EMSCRIPTEN_KEEPALIVE velkora_text velkora_print_date(int year, int month, int day, int hour, int minute);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_measurement_too_large(double bytes, int separator);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_measurement_read(const char* bytes, int length, velkora_text settingsText,
                                                           int separator);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_measurement_fit(const char* bytes, int length, velkora_text settingsText,
                                                          int separator);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_measurement_picture(velkora_text record, int width, int height,
                                                              double ratio, int residuals, int separator,
                                                              int projector);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_measurement_svg(velkora_text record, int width, int height, int residuals,
                                                          int separator);
// practice_page.cpp
EMSCRIPTEN_KEEPALIVE velkora_text velkora_practice_defaults();
EMSCRIPTEN_KEEPALIVE velkora_text velkora_practice_link(velkora_text load, velkora_text total, velkora_text point,
                                                        velkora_text optionsText);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_practice_counts(velkora_text load, velkora_text total, velkora_text point,
                                                          velkora_text optionsText);
// recording_page.cpp
EMSCRIPTEN_KEEPALIVE velkora_text velkora_recording_new(velkora_text loadingEnded, double nowSeconds,
                                                        int intervalSeconds, int readings, velkora_text startReading,
                                                        velkora_text name, int confirmed);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_recording_enter(velkora_text text, int index, velkora_text value,
                                                          int confirmed);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_recording_enter_clicks(velkora_text text, int index, double counts,
                                                                 double liveSeconds);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_recording_miss(velkora_text text, int index);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_recording_view(velkora_text text);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_recording_clock(velkora_text text, double nowSeconds, int microphoneFrom);
// sound_page.cpp
EMSCRIPTEN_KEEPALIVE int velkora_sound_listen(double sampleRate, double intervalSeconds, double firstBeginsMs);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_hear(int id, int count, double arrivedMs);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_start_file(double sampleRate, double intervalSeconds,
                                                           double loadingEndedSeconds, double recordingSeconds,
                                                           int channels, int decoded);
EMSCRIPTEN_KEEPALIVE float* velkora_sound_buffer(int id, int count, int channels);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_feed(int id, int count, int channels);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_meter(int id, int width, int height, double ratio);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_background(int id);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_finish(int id, double recordingSeconds, double loadingEndedSeconds,
                                                       velkora_text description);
EMSCRIPTEN_KEEPALIVE void velkora_sound_end(int id);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_wav(const char* bytes, int length, double offset, double fileSize);
EMSCRIPTEN_KEEPALIVE char* velkora_sound_wav_buffer(int id, int bytes);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_wav_feed(int id, int count);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_settings(velkora_text interval, velkora_text loadingEnded);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_length(const char* bytes, int length, double offset, double fileSize,
                                                       int separator);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_kind(const char* head, int length);
EMSCRIPTEN_KEEPALIVE velkora_text velkora_sound_progress(double share);

} // extern "C"
