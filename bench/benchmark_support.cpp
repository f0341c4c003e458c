/*
 * Sizes 24-bit back buffers for a zoom, opens drawing contexts over their bytes, and renders both
 * screen views into them. The reporter keeps each repetition's adjusted real time by benchmark
 * name, skipping aggregate and failed runs. Fastest and median times are computed from those kept
 * times. RunInterleaved turns on random interleaving before running, and PrintRatio prints the
 * ratios only when both names were recorded.
 */
#include "benchmark_support.h"

#include "screen/screen_renderer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace benchsupport {

// Unframed buffers pass Borderless. Bytes is Pitch × Height, with Pitch padded for 24 bits per
// pixel.
BackBuffer::BackBuffer(std::int32_t zoom, bool framed)
    : Width(inkswap::FramedWidth(zoom, framed ? 0 : inkswap::Borderless)),
      Height(inkswap::FramedHeight(zoom, framed ? 0 : inkswap::Borderless)),
      Pitch(rook::RowPitch(Width, 24)),
      Bytes(static_cast<std::size_t>(Pitch) * static_cast<std::size_t>(Height)) {}

rook::DrawingContext* BackBuffer::Open() {
    // The context draws straight into Bytes, so Bytes must not be resized while a context is in
    // use.
    rook::DrawingContext* context = rook::CreateDrawingContext(rook::PixelFormat24Bits);
    context->Width = Width;
    context->Height = Height;
    context->BitsPerPixel = 24;
    context->Buffer = Bytes.data();
    context->Pitch = Pitch;
    return context;
}

void BothViews::Redraw(const std::uint8_t* screen) {
    for (auto [buffer, view] :
         {std::pair{&Bitmap, inkswap::BitmapView}, std::pair{&Colour, inkswap::ColourView}}) {
        rook::StartDrawing(buffer->Open());
        inkswap::RenderScreenView(screen, view, 5, 12, false);
        rook::StopDrawing();
        // DoNotOptimize and ClobberMemory stop the compiler from discarding renders whose result
        // nobody reads.
        benchmark::DoNotOptimize(buffer->Bytes.data());
    }
    benchmark::ClobberMemory();
}

void RecordingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Only per-repetition rows are kept; mean, median and spread rows would distort the order
        // statistics.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) {
            continue;
        }
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty()) {
            name += "/" + run.run_name.args;
        }
        seconds_[name].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
}

double RecordingReporter::Fastest(const std::string& name) const {
    // seconds_.at throws for an unrecorded name, which is why PrintRatio checks Has first.
    return Sorted(name).front();
}

double RecordingReporter::Median(const std::string& name) const {
    const std::vector<double> times = Sorted(name);
    // With 15 repetitions this takes index 7. With an even count it takes the upper middle.
    return times[times.size() / 2];
}

std::vector<double> RecordingReporter::Sorted(const std::string& name) const {
    std::vector<double> times = seconds_.at(name);
    std::sort(times.begin(), times.end());
    return times;
}

void RunInterleaved(int argc, char** argv, RecordingReporter& reporter) {
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // The flag goes right after the program name. The pointer aims into the local string, which
    // outlives Initialize.
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

void PrintRatio(const RecordingReporter& reporter, const char* name, const char* reference) {
    if (reporter.Has(name) && reporter.Has(reference)) {
        std::printf("%s / %s = %.2f fastest, %.2f median\n", name, reference,
                    reporter.Fastest(name) / reporter.Fastest(reference),
                    reporter.Median(name) / reporter.Median(reference));
    }
}

} // namespace benchsupport
