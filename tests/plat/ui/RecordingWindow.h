#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "plat/ui/Window.h"

namespace plat::testing {

struct Recorded {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that notes every message it gets and lets a test answer some of them.
class RecordingWindow : public Window {
public:
    std::vector<Recorded> seen;
    std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> handler;

    // The recorded messages that are in `wanted`, in arrival order.
    std::vector<UINT> Only(std::initializer_list<UINT> wanted) const {
        std::vector<UINT> out;
        for (const auto& r : seen) {
            for (UINT w : wanted) {
                if (r.message == w) out.push_back(r.message);
            }
        }
        return out;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({message, wParam, lParam});
        if (handler) {
            if (auto r = handler(message, wParam, lParam)) return *r;
        }
        return Window::WindowProc(message, wParam, lParam);
    }
};

}  // namespace plat::testing
