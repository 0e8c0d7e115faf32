// The engine and the asynchronous functions of the C interface: each hands its method to the
// C++ overload, with a callback that turns the value into its C struct for the duration of the
// call.

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "c_values.h"
#include "engine.h"
#include "epoll_set.h"
#include "zelko_ptz_c.h"

namespace {

using Ptz::coded;
using Ptz::submitted;

// Builds the C++ callback for a position result. It copies the position byte for byte into the C
// struct, so the two structs must share size and layout. It then calls done with a pointer to that
// copy only when the code is OK, or TIMED_OUT if also_on_timeout is set, and with null for any
// other code.
Ptz::ValueCallback<Ptz::PtzPosition> positioned(zelko_ptz_position_done done, void* user,
                                                bool also_on_timeout) {
    return [=](int code, const Ptz::PtzPosition& where) {
        zelko_ptz_position out;
        std::memcpy(&out, &where, sizeof out);
        const bool written =
            code == ZELKO_PTZ_OK || (also_on_timeout && code == ZELKO_PTZ_TIMED_OUT);
        // `out` lives on this lambda's stack, so the pointer handed to done is valid only until
        // done returns.
        done(user, code, written ? &out : nullptr);
    };
}

// wait_for_stop's watch in C, alive until the operation ends.
struct CWatch {
    zelko_ptz_position_watch watch;
    void* user;

    // Matches the engine's function-plus-context signature: it turns the C++ position into the C
    // struct and maps the C watch's nonzero int to true.
    static bool call(void* self, const Ptz::PtzPosition& where) {
        const CWatch& w = *static_cast<const CWatch*>(self);
        zelko_ptz_position seen;
        std::memcpy(&seen, &where, sizeof seen);
        return w.watch(w.user, &seen) != 0;
    }
};

}  // namespace

extern "C" {

// On failure it returns null and sets errno: the descriptor error carried by OutOfDescriptors, or
// ENOMEM for any other exception. The exception therefore never crosses the C boundary.
zelko_ptz_engine* zelko_ptz_engine_new(void) {
    try {
        return new zelko_ptz_engine;
    } catch (const Ptz::OutOfDescriptors& e) {
        errno = e.error;
    } catch (...) {
        errno = ENOMEM;
    }
    return nullptr;
}

void zelko_ptz_engine_free(zelko_ptz_engine* e) {
    delete e;
}

int zelko_ptz_engine_run(zelko_ptz_engine* e, int timeout_ms) {
    // A null engine yields the negated NULL_ARGUMENT code; otherwise the result is whatever the
    // engine's run returns for the timeout.
    return e == nullptr ? -ZELKO_PTZ_NULL_ARGUMENT : e->engine.run(timeout_ms);
}

void zelko_ptz_engine_wakeup(zelko_ptz_engine* e) {
    if (e != nullptr) {
        e->engine.wakeup();
    }
}

int zelko_ptz_engine_set_hooks(zelko_ptz_engine* e, void (*socket)(void*, int, int),
                               void (*timer)(void*, long), void* user) {
    // The socket hook, the timer hook and their user pointer are bundled into one aggregate in
    // that order and handed to the engine. A null engine returns NULL_ARGUMENT unnegated.
    return e == nullptr ? ZELKO_PTZ_NULL_ARGUMENT : e->engine.set_hooks({socket, timer, user});
}

void zelko_ptz_engine_on_socket(zelko_ptz_engine* e, int fd, int events) {
    // A null engine is ignored silently, as in on_timeout and wakeup.
    if (e != nullptr) {
        e->engine.on_socket(fd, events);
    }
}

void zelko_ptz_engine_on_timeout(zelko_ptz_engine* e) {
    if (e != nullptr) {
        e->engine.on_timeout();
    }
}

int zelko_ptz_cancel(zelko_ptz_engine* e, uint64_t id) {
    if (e == nullptr) {
        return ZELKO_PTZ_NULL_ARGUMENT;
    }
    // The engine's boolean answer maps to OK when the id was cancelled and to REJECTED otherwise,
    // for example for an unknown or already finished id.
    return e->engine.cancel(id) ? ZELKO_PTZ_OK : ZELKO_PTZ_REJECTED;
}

int zelko_ptz_set_move_coalescing(zelko_ptz_camera* c, int on) {
    if (c == nullptr) {
        return ZELKO_PTZ_NULL_ARGUMENT;
    }
    // Any nonzero `on` enables coalescing.
    c->camera.set_move_coalescing(on != 0);
    return ZELKO_PTZ_OK;
}

uint64_t zelko_ptz_get_info_async(zelko_ptz_camera* c, zelko_ptz_engine* e, const char* path,
                                  zelko_ptz_info_done done, void* user) {
    // The third argument of submitted is the check on the caller's pointers. Here both path and
    // done must be non-null.
    return submitted(c, e, path != nullptr && done != nullptr, [&](auto& camera, auto& engine) {
        return camera.get_info(engine, path, [done, user](int code, const std::string& answer) {
            // The text also reaches the caller on NOT_XML, so a body that fails to parse can still
            // be inspected. It is not terminated by any promise beyond c_str, and the pointer and
            // length are valid only during done.
            const bool written = code == ZELKO_PTZ_OK || code == ZELKO_PTZ_NOT_XML;
            done(user, code, written ? answer.c_str() : nullptr, written ? answer.size() : 0);
        });
    });
}

uint64_t zelko_ptz_get_ptz_absoluteEx_async(zelko_ptz_camera* c, zelko_ptz_engine* e,
                                            zelko_ptz_absolute_ex_done done, void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        // The converter copies the C++ absolute position byte for byte into the C struct, so both
        // structs must match in layout.
        return camera.get_ptz_absoluteEx(
            engine, Ptz::valued<Ptz::PtzAbsoluteEx>(done, user, [](const Ptz::PtzAbsoluteEx& read) {
                zelko_ptz_absolute_ex out;
                std::memcpy(&out, &read, sizeof out);
                return out;
            }));
    });
}

uint64_t zelko_ptz_set_ptz_absoluteEx_async(zelko_ptz_camera* c, zelko_ptz_engine* e,
                                            zelko_ptz_absolute_ex position, zelko_ptz_done done,
                                            void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        Ptz::PtzAbsoluteEx sent;
        // The by-value C struct is copied into the C++ type before the call, so nothing of the
        // caller's memory is referenced afterward.
        std::memcpy(&sent, &position, sizeof sent);
        return camera.set_ptz_absoluteEx(engine, sent, coded(done, user));
    });
}

uint64_t zelko_ptz_set_ptz_aux_async(zelko_ptz_camera* c, zelko_ptz_engine* e, int32_t aux,
                                     int32_t status, zelko_ptz_done done, void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        // The raw integers are cast straight to the C++ enums.
        return camera.set_ptz_aux(engine, static_cast<Ptz::PtzAux>(aux),
                                  static_cast<Ptz::PtzStatus>(status), coded(done, user));
    });
}

uint64_t zelko_ptz_set_ptz_ctrl_async(zelko_ptz_camera* c, zelko_ptz_engine* e, zelko_ptz_ctrl ctrl,
                                      zelko_ptz_done done, void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        // The C control's fields are braced into the C++ control in pan, tilt, zoom order.
        return camera.set_ptz_ctrl(engine, {ctrl.pan, ctrl.tilt, ctrl.zoom}, coded(done, user));
    });
}

uint64_t zelko_ptz_set_preset_async(zelko_ptz_camera* c, zelko_ptz_engine* e, int32_t id,
                                    const char* name, zelko_ptz_done done, void* user) {
    // A null name is refused along with a null done.
    return submitted(c, e, name != nullptr && done != nullptr, [&](auto& camera, auto& engine) {
        return camera.set_preset(engine, id, name, coded(done, user));
    });
}

uint64_t zelko_ptz_get_presets_async(zelko_ptz_camera* c, zelko_ptz_engine* e,
                                     zelko_ptz_presets_done done, void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        return camera.get_presets(engine, [done, user](int code,
                                                       const std::vector<Ptz::PtzPreset>& listed) {
            // Only an OK result carries presets: with three listed, out holds three C structs. For
            // any other code, out is empty and done gets a count of 0.
            std::vector<zelko_ptz_preset> out(code == ZELKO_PTZ_OK ? listed.size() : 0);
            Ptz::to_c(code == ZELKO_PTZ_OK ? listed : std::vector<Ptz::PtzPreset>{}, out.data());
            // Both the array and its contents exist only for the duration of done.
            done(user, code, out.data(), out.size());
        });
    });
}

uint64_t zelko_ptz_get_position_async(zelko_ptz_camera* c, zelko_ptz_engine* e,
                                      zelko_ptz_position_done done, void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        // Passing false means a timeout reports a null position.
        return camera.get_position(engine, positioned(done, user, false));
    });
}

uint64_t zelko_ptz_set_position_async(zelko_ptz_camera* c, zelko_ptz_engine* e,
                                      const zelko_ptz_position* position, zelko_ptz_done done,
                                      void* user) {
    // The position is read through the pointer and copied here, so the caller's struct need not
    // outlive this call.
    return submitted(c, e, position != nullptr && done != nullptr, [&](auto& camera, auto& engine) {
        Ptz::PtzPosition sent;
        std::memcpy(&sent, position, sizeof sent);
        return camera.set_position(engine, sent, coded(done, user));
    });
}

uint64_t zelko_ptz_move_for_async(zelko_ptz_camera* c, zelko_ptz_engine* e, zelko_ptz_ctrl ctrl,
                                  int32_t duration_ms, zelko_ptz_done done, void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        // duration_ms is passed through unchanged, with the control braced in pan, tilt, zoom
        // order.
        return camera.move_for(engine, {ctrl.pan, ctrl.tilt, ctrl.zoom}, duration_ms,
                               coded(done, user));
    });
}

uint64_t zelko_ptz_move_by_async(zelko_ptz_camera* c, zelko_ptz_engine* e, float d_azimuth,
                                 float d_elevation, float d_zoom, zelko_ptz_done done, void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        // The three deltas are passed as given, in azimuth, elevation, zoom order.
        return camera.move_by(engine, d_azimuth, d_elevation, d_zoom, coded(done, user));
    });
}

uint64_t zelko_ptz_center_on_async(zelko_ptz_camera* c, zelko_ptz_engine* e, float x, float y,
                                   zelko_ptz_done done, void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        // x and y are passed unchanged to the camera.
        return camera.center_on(engine, x, y, coded(done, user));
    });
}

uint64_t zelko_ptz_zoom_to_area_async(zelko_ptz_camera* c, zelko_ptz_engine* e, float x0, float y0,
                                      float x1, float y1, zelko_ptz_done done, void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        // The two corners are passed as (x0, y0) and (x1, y1), unchanged.
        return camera.zoom_to_area(engine, x0, y0, x1, y1, coded(done, user));
    });
}

uint64_t zelko_ptz_wait_for_stop_async(zelko_ptz_camera* c, zelko_ptz_engine* e,
                                       double timeout_seconds, zelko_ptz_position_watch watch,
                                       zelko_ptz_position_done done, void* user) {
    // watch may be null: then no function is passed and only done reports the end.
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        // The watch's state lives in the callback, which the engine keeps until the end.
        const auto held = std::make_shared<CWatch>(CWatch{watch, user});
        // Passing true means a timeout still hands done the last position read, not null.
        const auto finished = positioned(done, user, true);
        return camera.wait_for_stop(
            engine, timeout_seconds,
            [held, finished](int code, const Ptz::PtzPosition& where) { finished(code, where); },
            watch != nullptr ? &CWatch::call : nullptr, held.get());
    });
}

uint64_t zelko_ptz_get_capabilities_async(zelko_ptz_camera* c, zelko_ptz_engine* e,
                                          zelko_ptz_capabilities_done done, void* user) {
    return submitted(c, e, done != nullptr, [&](auto& camera, auto& engine) {
        // to_c_base converts the capabilities into the C struct handed to done.
        return camera.get_capabilities_ex(
            engine, Ptz::valued<Ptz::PtzCapabilitiesEx>(done, user, Ptz::to_c_base));
    });
}

}  // extern "C"
