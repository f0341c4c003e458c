#include "cli/commands.h"

#include "cli/import_jobs.h"
#include "cli/info_report.h"
#include "cli/input_file.h"
#include "cli/output_file.h"
#include "cli/picture_jobs.h"
#include "cli/report.h"
#include "container/picture_file.h"
#include "container/proposed_name.h"
#include "container/screen_file.h"
#include "packing/screen_packer.h"
#include "packing/size_correction.h"
#include "screen/screen_image.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace inkswap::cli {

namespace {

using Screen = std::array<std::uint8_t, ScreenFileSize>;

// Room for any proposed name of a file named on a command line.
constexpr std::size_t NameCapacity = 8192;

// What every file's work shares: the run, what it reports, what it wrote,
// for insert the screen that goes in, and for import the picture that
// goes in and what the last import made of it.
struct Batch {
    const Invocation& Run;
    Report& Out;
    Outputs Written;
    Screen Source{};
    std::vector<std::string> Json;
    PictureKind Kind = PictureKind::None;
    DecodedPicture Picture;
    PictureImport Imported;
};

std::string ScreenLabel(const std::string& name, std::size_t index) {
    return name + ": screen " + std::to_string(index + 1);
}

// The screens of the file the run works on; false when it has not the one
// asked for.
bool ChosenScreens(const Invocation& run, const ScreenFile& file, std::vector<std::size_t>& chosen,
                   std::string& reason) {
    if (run.AllScreens) {
        for (std::size_t i = 0; i < file.Screens.size(); ++i) {
            chosen.push_back(i);
        }
        return true;
    }
    const auto index = static_cast<std::size_t>(run.Screen.value_or(1) - 1);
    if (index >= file.Screens.size()) {
        reason = "has no screen " + std::to_string(index + 1);
        return false;
    }
    chosen.push_back(index);
    return true;
}

// The name an output made from screen `index` of the file is given.
bool OutputName(const Batch& batch, const std::string& name, const ScreenFile& file,
                std::size_t index, const char* extension, std::string& output,
                std::string& reason) {
    if (batch.Run.Output) {
        output = *batch.Run.Output;
        return true;
    }
    std::vector<char> proposed(NameCapacity);
    const char* path = name == StandardStream ? nullptr : name.c_str();
    if (!ProposeFileName(path, file, index, extension, proposed.data(), proposed.size())) {
        reason = "its name is too long for a name of its output";
        return false;
    }
    output = batch.Run.OutputDir ? InFolder(*batch.Run.OutputDir, proposed.data())
                                 : std::string(proposed.data());
    return true;
}

std::string CellsChanged(int count, bool dryRun) {
    if (count == 0) {
        return "no cell to correct";
    }
    return std::to_string(count) + (count == 1 ? " cell " : " cells ") +
           (dryRun ? "would be corrected" : "corrected");
}

// How many cells differ between two screens, in their pixels or their
// colours.
int CellsThatDiffer(const Screen& before, const Screen& after) {
    int count = 0;
    for (std::int32_t y = 0; y < ScreenRows; ++y) {
        for (std::int32_t x = 0; x < ScreenColumns; ++x) {
            bool differs = before[CellAttributeOffset(x, y)] != after[CellAttributeOffset(x, y)];
            for (std::int32_t line = 0; line < 8 && !differs; ++line) {
                const std::int32_t at = CellBitmapOffset(x, y) + line * PixelLineStride;
                differs = before[at] != after[at];
            }
            count += differs ? 1 : 0;
        }
    }
    return count;
}

// What Correct for Size did: "41 cells changed, ZX0 3,412 -> 3,371 bytes".
std::string SizeCorrected(const SizeCorrection& found, Packer packer, bool dryRun) {
    const std::string sizes = std::string(InfoOf(packer).Label) + " " +
                              WithThousands(found.SizeBefore) + " -> " +
                              WithThousands(found.SizeAfter) + " bytes";
    if (found.Cells.empty()) {
        return "no smaller encoding found, " + std::string(InfoOf(packer).Label) + " " +
               WithThousands(found.SizeBefore) + " bytes";
    }
    const std::size_t count = found.Cells.size();
    return WithThousands(count) + (count == 1 ? " cell " : " cells ") +
           (dryRun ? "would change, " : "changed, ") + sizes;
}

// What an import made of the picture named: the result line's start.
std::string ImportSummary(const std::string& name, const PictureImport& import, bool listCells) {
    const std::size_t cells = import.ApproximatedCells.size();
    std::string line = name + ": " + WithThousands(cells) +
                       (cells == 1 ? " cell approximated, " : " cells approximated, ") +
                       WithThousands(import.RecolouredPixels) +
                       (import.RecolouredPixels == 1 ? " pixel recoloured" : " pixels recoloured");
    if (listCells && cells > 0) {
        line += ":";
        for (const std::uint16_t cell : import.ApproximatedCells) {
            line += " " + std::to_string(cell % ScreenColumns) + "," +
                    std::to_string(cell / ScreenColumns);
        }
    }
    return line;
}

// Changes the screen as the command does, and says how (the result
// line's end); false, with the reason, when it cannot.
bool Change(Batch& batch, Screen& screen, bool& changed, std::string& said, std::string& reason) {
    const Invocation& run = batch.Run;
    const Screen before = screen;
    if (run.What == Command::Insert || run.What == Command::Import) {
        if (run.What == Command::Import && !MakeScreen(batch.Kind, batch.Picture, run.Encoding,
                                                       before.data(), batch.Imported, reason)) {
            return false;
        }
        screen = run.What == Command::Import ? batch.Imported.Screen : batch.Source;
        changed = screen != before;
        said = !changed     ? "screen unchanged"
               : run.DryRun ? "screen would be put in"
                            : "screen put in";
        return true;
    }
    if (run.What == Command::CorrectForSize) {
        const SizeCorrection found = CorrectForSize(screen, run.Packing, run.CleanHidden);
        std::copy(found.Screen.begin(), found.Screen.end(), screen.begin());
        changed = screen != before;
        said = SizeCorrected(found, run.Packing, run.DryRun);
        return true;
    }
    if (run.What == Command::CorrectAll) {
        std::array<std::uint16_t, CellCount> cells{};
        CorrectAllCells(screen.data(), cells.data());
    } else {
        for (const Cell& cell : run.Cells) {
            CorrectCell(screen.data(), cell.X, cell.Y);
        }
    }
    changed = screen != before;
    said = CellsChanged(CellsThatDiffer(before, screen), run.DryRun);
    return true;
}

// What putting a changed screen back does to its block's checksum.
std::string ChecksumNote(const ScreenEntry& entry, bool dryRun) {
    if (!entry.Checksummed || !entry.ChecksumWrong) {
        return {};
    }
    if (entry.Custom) {
        return ", checksum left wrong as it was (a custom loader's block)";
    }
    return dryRun ? ", checksum would be mended" : ", checksum mended";
}

bool InPlace(const Invocation& run, const std::string& name) {
    return !run.Output && !run.OutputDir && name != StandardStream;
}

// Why the command cannot change the file as it is, or empty. Standard
// input goes to standard output: nothing is written into a file. A
// picture is never written into: its screen goes to a new file.
std::string Unchangeable(const Invocation& run, const std::string& name, const ScreenFile& file,
                         const std::vector<std::size_t>& chosen) {
    const auto noAttributes = [&file](std::size_t index) { return !HasAttributes(file, index); };
    if (std::any_of(chosen.begin(), chosen.end(), noAttributes)) {
        return "is a bitmap-only screen: it has no attributes, which corrections and inserted "
               "screens need";
    }
    if (file.Kind == ScreenFileKind::Picture && InPlace(run, name)) {
        return std::string("is a ") + PictureKindName(file.Picture.Kind) +
               " picture, which is never written into: give -o or --output-dir" +
               (run.What == Command::Import ? "" : ", or use import");
    }
    if (!file.Damage.empty() && InPlace(run, name) && !run.DryRun && !run.Force) {
        return "is damaged (" + file.Damage + "): Inkswap writes into it only with --force";
    }
    return {};
}

// Where a changed file goes in --output-dir: under its own name, or a
// picture's screen as a .scr named after it.
bool InOutputDir(const Invocation& run, const std::string& name, const ScreenFile& file,
                 std::string& output, std::string& reason) {
    if (file.Kind != ScreenFileKind::Picture) {
        output = InFolder(*run.OutputDir, name);
        return true;
    }
    std::vector<char> proposed(NameCapacity);
    if (!ProposeFileName(name.c_str(), file, 0, ".scr", proposed.data(), proposed.size())) {
        reason = "its name is too long for a name of its output";
        return false;
    }
    output = InFolder(*run.OutputDir, proposed.data());
    return true;
}

// Writes the changed file where the run says: in place when anything
// changed, or to its output (a picture's screen as a plain screen file).
bool WriteChanged(Batch& batch, const std::string& name, const ScreenFile& file,
                  const Screen& screen, bool anyChange, std::string& reason) {
    const Invocation& run = batch.Run;
    const std::span<const std::uint8_t> bytes = file.Kind == ScreenFileKind::Picture
                                                    ? std::span<const std::uint8_t>(screen)
                                                    : std::span<const std::uint8_t>(file.Bytes);
    if (run.Output || run.OutputDir) {
        std::string output = run.Output.value_or("");
        if (run.OutputDir && !InOutputDir(run, name, file, output, reason)) {
            return false;
        }
        if (SameFile(output, name)) {
            reason = output + " is the file read: give another output";
            return false;
        }
        return batch.Written.Write(output, bytes, reason);
    }
    if (!anyChange && name != StandardStream) {
        return true;
    }
    return Outputs::WriteBack(name, bytes, reason);
}

// correct-all, correct, insert, import --into: the screens changed and
// put back, the file written in place or to its output.
bool ChangeFile(Batch& batch, const std::string& name, ScreenFile& file, std::string& reason) {
    const Invocation& run = batch.Run;
    std::vector<std::size_t> chosen;
    if (!ChosenScreens(run, file, chosen, reason)) {
        return false;
    }
    reason = Unchangeable(run, name, file, chosen);
    if (!reason.empty()) {
        return false;
    }
    std::vector<std::string> results;
    bool anyChange = false;
    Screen screen{};
    for (const std::size_t index : chosen) {
        CopyScreen(file, index, screen.data());
        bool changed = false;
        std::string said;
        if (!Change(batch, screen, changed, said, reason)) {
            return false;
        }
        std::string result = ScreenLabel(name, index) + ": " + said;
        if (run.What == Command::Import) {
            result = ImportSummary(run.Files[0], batch.Imported, run.ListCells) + " -> " + result;
        }
        if (changed) {
            std::size_t inner = 0;
            const ScreenFile& holder = HolderOf(file, index, inner);
            result += ChecksumNote(holder.Screens[inner], run.DryRun);
        }
        results.push_back(std::move(result));
        const bool putBack = changed && !run.DryRun && file.Kind != ScreenFileKind::Picture;
        if (putBack && !PutScreen(file, index, screen.data())) {
            reason = "screen " + std::to_string(index + 1) +
                     " could not be put back: the file would not read back with it";
            return false;
        }
        anyChange |= changed;
    }
    if (!run.DryRun && !WriteChanged(batch, name, file, screen, anyChange, reason)) {
        return false;
    }
    const bool toStandardOutput = !run.Output && !run.OutputDir && name == StandardStream;
    const bool quiet = !run.DryRun && (toStandardOutput || run.Output == StandardStream);
    for (const std::string& line : results) {
        if (!quiet) {
            batch.Out.Result(line);
        }
    }
    return true;
}

// A screen of a file of the group that goes to a file of its own.
struct ScreenOutput {
    std::size_t File; // in the group
    std::size_t Index;
    std::string Output;
};

// The border colour the file gives its screen (a snapshot's, a tape's
// attached screen's, a picture's), black where it gives none.
std::int32_t FileBorder(const ScreenFile& file, std::size_t index) {
    const int border = BorderColourOf(file, index);
    return border >= 0 ? border : 0;
}

// The outputs of a file's chosen screens; false, with the reason, for the
// first that cannot be planned (those before it stay planned).
bool PlanOutputs(const Batch& batch, const std::string& name, const ScreenFile& file,
                 std::size_t inGroup, std::vector<ScreenOutput>& outputs,
                 std::vector<PictureJob>& jobs, std::string& reason) {
    const Invocation& run = batch.Run;
    std::vector<std::size_t> chosen;
    if (!ChosenScreens(run, file, chosen, reason)) {
        return false;
    }
    const char* extension = run.What == Command::Pack        ? InfoOf(run.Packing).Extension
                            : run.What == Command::Extract   ? ".scr"
                            : run.Format == ImageFormat::Gif ? ".gif"
                                                             : ".png";
    for (const std::size_t index : chosen) {
        std::string output = StandardStream;
        const bool standard = !run.Output && !run.OutputDir && name == StandardStream;
        if (!standard && !OutputName(batch, name, file, index, extension, output, reason)) {
            return false;
        }
        if (SameFile(output, name)) {
            reason = output + " is the file it is made from: give another output";
            return false;
        }
        outputs.push_back({inGroup, index, output});
        PictureJob& job = jobs.emplace_back();
        CopyScreen(file, index, job.Screen.data());
        job.Border = run.BorderFromFile ? FileBorder(file, index) : run.Look.Border;
        job.BitmapOnly = !HasAttributes(file, index);
    }
    return true;
}

// Writes a planned output; false, with the reason, when it cannot be.
bool WriteOutput(Batch& batch, const std::string& name, const ScreenOutput& output,
                 const PictureJob& job, std::string& reason) {
    if (!job.Done) {
        reason = "screen " + std::to_string(output.Index + 1) + " could not be encoded";
        return false;
    }
    if (!batch.Written.Write(output.Output, job.Encoded, reason)) {
        return false;
    }
    if (output.Output == StandardStream) {
        return true;
    }
    std::string line = ScreenLabel(name, output.Index) + " -> " + output.Output;
    if (batch.Run.What == Command::Pack) {
        line += std::string(" (") + InfoOf(batch.Run.Packing).Label + " " +
                WithThousands(job.Encoded.size()) + " bytes)";
    }
    batch.Out.Result(line);
    return true;
}

// The files of a group, read and their outputs planned.
struct Group {
    std::size_t First = 0; // of the run's files
    std::size_t Count = 0;
    std::vector<std::string> Failures; // a file's reason; empty: none yet
    std::vector<ScreenOutput> Outputs;
    std::vector<PictureJob> Jobs;
};

void ReadGroup(Batch& batch, Group& group) {
    group.Failures.assign(group.Count, std::string());
    for (std::size_t i = 0; i < group.Count; ++i) {
        const std::string& name = batch.Run.Files[group.First + i];
        batch.Out.Progress(group.First + i, name);
        ScreenFile file{};
        if (ReadInput(name, file, group.Failures[i])) {
            PlanOutputs(batch, name, file, i, group.Outputs, group.Jobs, group.Failures[i]);
        }
    }
}

// Writes and reports the group's outputs in the files' order; a file's
// first failure ends its outputs.
void WriteGroup(Batch& batch, const Group& group) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < group.Count; ++i) {
        const std::string& name = batch.Run.Files[group.First + i];
        std::string reason;
        for (; at < group.Outputs.size() && group.Outputs[at].File == i; ++at) {
            if (reason.empty()) {
                WriteOutput(batch, name, group.Outputs[at], group.Jobs[at], reason);
            }
        }
        if (!reason.empty() || !group.Failures[i].empty()) {
            batch.Out.Failure(name, !reason.empty() ? reason : group.Failures[i]);
        }
    }
}

// Works through the run's files a group at a time: read(group, first)
// reads the group from that file on and starts its work in the
// background, wait() waits for that work and write(group) writes the
// group's outputs. A group's work runs while the group before is written
// and the group after read.
template <typename Group, typename Read, typename Wait, typename Write>
void InGroups(std::size_t files, Read read, Wait wait, Write write) {
    if (files == 0) {
        return;
    }
    Group groups[2];
    read(groups[0], 0);
    for (std::size_t k = 0;; ++k) {
        Group& current = groups[k % 2];
        wait();
        const std::size_t next = current.First + current.Count;
        if (next < files) {
            read(groups[(k + 1) % 2], next);
        }
        write(current);
        if (next >= files) {
            return;
        }
    }
}

// pack: a group's screens are packed in the background, on every core.
void PackJobs(BackgroundWork& work, Packer packer, std::vector<PictureJob>& jobs) {
    work.Start(jobs.size(), [packer, &jobs](std::size_t i) {
        PictureJob& job = jobs[i];
        const std::size_t length = job.BitmapOnly ? BitmapSize : ScreenFileSize;
        job.Encoded = PackScreen(std::span<const std::uint8_t>(job.Screen.data(), length), packer);
        job.Done = true;
    });
}

// export, extract and pack: a group's pictures are encoded, and its
// screens packed, in the background.
void WriteScreens(Batch& batch) {
    const Invocation& run = batch.Run;
    const bool picture = run.What == Command::Export;
    BackgroundWork packing;
    const std::int32_t scale = run.Look.Scale;
    const std::size_t groupSize = std::clamp<std::size_t>(256 / (scale * scale), 2, 64);
    PictureEncoder encoder(run.Look, run.Format);
    const auto read = [&](Group& group, std::size_t first) {
        group = Group{first, std::min(groupSize, run.Files.size() - first), {}, {}, {}};
        ReadGroup(batch, group);
        if (run.What == Command::Pack) {
            PackJobs(packing, run.Packing, group.Jobs);
            return;
        }
        if (!picture) {
            for (PictureJob& job : group.Jobs) {
                job.Encoded.assign(job.Screen.begin(), job.Screen.end());
                job.Done = true;
            }
            return;
        }
        encoder.Start(group.Jobs);
    };
    InGroups<Group>(
        run.Files.size(), read,
        [&] {
            encoder.Wait();
            packing.Wait();
        },
        [&](const Group& group) { WriteGroup(batch, group); });
}

// Pictures of a group of import's files, read and to be made into new
// screens. A group holds a few dozen files, fewer when they are large.
struct ImportGroup {
    std::size_t First = 0; // of the run's files
    std::size_t Count = 0;
    std::vector<ImportJob> Jobs;
};

constexpr std::size_t ImportGroupFiles = 64;
constexpr std::size_t ImportGroupBytes = 32 * 1024 * 1024;

void ReadImportGroup(Batch& batch, ImportGroup& group, std::size_t first) {
    const std::vector<std::string>& files = batch.Run.Files;
    group = ImportGroup{first, 0, {}};
    std::size_t bytes = 0;
    while (first + group.Count < files.size() && group.Count < ImportGroupFiles &&
           bytes < ImportGroupBytes) {
        const std::string& name = files[first + group.Count];
        batch.Out.Progress(first + group.Count, name);
        ImportJob& job = group.Jobs.emplace_back();
        ReadInputBytes(name, job.Bytes, job.Reason);
        bytes += job.Bytes.size();
        ++group.Count;
    }
}

// The new screen's output: -o, or in --output-dir the picture's name with
// .scr; false, with the reason, when it has none.
bool NewScreenOutput(const Invocation& run, const std::string& name, std::string& output,
                     std::string& reason) {
    if (run.Output) {
        output = *run.Output;
    } else {
        ScreenFile picture{};
        picture.Kind = ScreenFileKind::Picture;
        picture.Screens.resize(1);
        if (!InOutputDir(run, name, picture, output, reason)) {
            return false;
        }
    }
    if (SameFile(output, name)) {
        reason = output + " is the file it is made from: give another output";
        return false;
    }
    return true;
}

// Where a group's new screen goes, and why it does not.
struct NewScreen {
    std::string Output;
    std::string Reason;    // empty: made and written
    bool Reserved = false; // its output file is this run's, to be written
};

// Writing a new screen mostly waits for the disk (the file and its folder
// made to reach it): a group's are written on more threads than cores.
constexpr std::size_t WritingThreads = 8;

// Writes a group's new screens, many at once, and reports each in the
// files' order.
void WriteNewScreens(Batch& batch, const ImportGroup& group, BackgroundWork& writers) {
    const Invocation& run = batch.Run;
    std::vector<NewScreen> screens(group.Count);
    for (std::size_t i = 0; i < group.Count; ++i) {
        NewScreen& screen = screens[i];
        screen.Reason = group.Jobs[i].Reason;
        if (screen.Reason.empty() &&
            NewScreenOutput(run, run.Files[group.First + i], screen.Output, screen.Reason) &&
            !run.DryRun && screen.Output != StandardStream) {
            screen.Reserved = batch.Written.Reserve(screen.Output, screen.Reason);
        }
    }
    writers.Start(
        group.Count,
        [&](std::size_t i) {
            if (screens[i].Reserved) {
                Outputs::WriteReserved(screens[i].Output, group.Jobs[i].Import.Screen,
                                       screens[i].Reason);
            }
        },
        WritingThreads);
    writers.Wait();
    for (std::size_t i = 0; i < group.Count; ++i) {
        const std::string& name = run.Files[group.First + i];
        NewScreen& screen = screens[i];
        const bool standard = !run.DryRun && screen.Output == StandardStream;
        if (screen.Reason.empty() && standard) {
            batch.Written.Write(screen.Output, group.Jobs[i].Import.Screen, screen.Reason);
        }
        if (!screen.Reason.empty()) {
            if (screen.Reserved) {
                batch.Written.Release(screen.Output);
            }
            batch.Out.Failure(name, screen.Reason);
        } else if (!standard) {
            batch.Out.Result(ImportSummary(name, group.Jobs[i].Import, run.ListCells) + " -> " +
                             screen.Output + (run.DryRun ? " (dry run)" : ""));
        }
    }
}

// import to new screens: a group's pictures are decoded and imported in
// the background while the group before is written and the group after
// read.
void ImportScreens(Batch& batch) {
    const Invocation& run = batch.Run;
    PictureImporter importer(run.Encoding);
    BackgroundWork writers;
    const auto read = [&](ImportGroup& group, std::size_t first) {
        ReadImportGroup(batch, group, first);
        importer.Start(group.Jobs);
    };
    InGroups<ImportGroup>(
        run.Files.size(), read, [&] { importer.Wait(); },
        [&](const ImportGroup& group) { WriteNewScreens(batch, group, writers); });
}

// import --into: the picture read and checked once, then made into the
// chosen screen of the file.
void ImportInto(Batch& batch) {
    const Invocation& run = batch.Run;
    const std::string& name = run.Files[0];
    std::vector<std::uint8_t> bytes;
    PictureImport checked;
    std::string reason;
    if (!ReadInputBytes(name, bytes, reason) ||
        !DecodeInputPicture(bytes, batch.Kind, batch.Picture, reason) ||
        !MakeScreen(batch.Kind, batch.Picture, run.Encoding, nullptr, checked, reason)) {
        batch.Out.Failure(name, reason);
        return;
    }
    ScreenFile file{};
    if (!ReadInput(*run.Into, file, reason) || !ChangeFile(batch, *run.Into, file, reason)) {
        batch.Out.Failure(*run.Into, reason);
    }
}

bool DescribeFile(Batch& batch, const std::string& name, ScreenFile& file, std::string&) {
    if (batch.Run.Json) {
        batch.Json.push_back(InfoJson(name, file));
        return true;
    }
    std::string text = InfoText(name, file);
    text.pop_back(); // Result ends the line
    batch.Out.Result(text);
    return true;
}

using FileWork = bool (*)(Batch&, const std::string&, ScreenFile&, std::string&);

FileWork WorkOf(Command command) {
    switch (command) {
    case Command::Info:
        return DescribeFile;
    case Command::Export:
    case Command::Extract:
    case Command::CorrectAll:
    case Command::Correct:
    case Command::Insert:
    case Command::Import:
    case Command::Pack:
    case Command::CorrectForSize:
        break;
    }
    return ChangeFile;
}

// insert's screen: the first of the source file.
bool ReadSource(Batch& batch) {
    ScreenFile source{};
    std::string reason;
    if (!ReadInput(batch.Run.Source, source, reason)) {
        batch.Out.Failure(batch.Run.Source, reason);
        return false;
    }
    CopyScreen(source, 0, batch.Source.data());
    return true;
}

} // namespace

int RunCommand(const Invocation& run) {
    Report report(run.Files.size());
    Batch batch{run, report, Outputs(run.Force), {}, {}, PictureKind::None, {}, {}};
    if (run.What == Command::Insert && !ReadSource(batch)) {
        report.Finish();
        return 1;
    }
    if (run.What == Command::Import) {
        if (run.Into) {
            ImportInto(batch);
        } else {
            ImportScreens(batch);
        }
        report.Finish();
        return report.AnyFailed() ? 1 : 0;
    }
    if (run.What == Command::Export || run.What == Command::Extract || run.What == Command::Pack) {
        WriteScreens(batch);
        report.Finish();
        return report.AnyFailed() ? 1 : 0;
    }
    const FileWork work = WorkOf(run.What);
    for (std::size_t i = 0; i < run.Files.size(); ++i) {
        const std::string& name = run.Files[i];
        report.Progress(i, name);
        ScreenFile file{};
        std::string reason;
        if (!ReadInput(name, file, reason) || !work(batch, name, file, reason)) {
            report.Failure(name, reason);
        }
    }
    if (run.What == Command::Info && run.Json) {
        std::fputs(InfoDocument(batch.Json).c_str(), stdout);
    }
    report.Finish();
    return report.AnyFailed() ? 1 : 0;
}

} // namespace inkswap::cli
