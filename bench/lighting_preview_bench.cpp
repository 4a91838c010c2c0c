// The lighting preview's colours per 50 ms step for each effect (the portable part; the whole step with the
// repaint of the keyboard picture is bench/lighting_panel_bench_win.cpp). Prints figures; never fails.
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "lighting/lighting_preview.h"


namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void PortableSteps() {
    kv::LightingPreview preview(kv::LightingPreview::LedGridCells());
    std::vector<uint32_t> colours;
    std::printf("preview colours per step (115 keys), portable part:\n");
    std::printf("            full brightness, default speed | brightness 2, fastest | brightness 1, slowest\n");
    for (int effect : {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 18}) {
        std::printf("  effect %2d", effect);
        // The brightness and the speed change what a step computes, never how much: the three match.
        for (auto [brightness, speed] : {std::pair{kv::kPreviewFullBrightness, kv::kPreviewDefaultSpeed}, {2, 5}, {1, 0}}) {
            preview.Reset();
            constexpr int kSteps = 20000;
            const auto start = Clock::now();
            for (int i = 0; i < kSteps; ++i)
                (void)preview.Step({effect, i % 2 == 0, 0x00FF80, 255, brightness, speed}, colours);
            std::printf("  %7.2f us", Micros(Clock::now() - start) / kSteps);
        }
        std::printf("\n");
    }
}


}  // namespace

int main() {
    PortableSteps();
    return 0;
}
