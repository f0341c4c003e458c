/*
 * Decodes each job's bytes into a picture and makes a new screen of it on a worker thread, keeping
 * any refusal in the job's Reason.
 */
#include "cli/import_jobs.h"

#include "cli/input_file.h"

namespace inkswap::cli {

namespace {

void Import(ImportJob& job, ImportEncoding encoding) {
    PictureKind kind = PictureKind::None;
    DecodedPicture picture;
    if (DecodeInputPicture(job.Bytes, kind, picture, job.Reason)) {
        MakeScreen(kind, picture, encoding, nullptr, job.Import, job.Reason);
    }
    // The bytes are dropped on success and on failure alike, so a batch's memory shrinks as its
    // jobs finish.
    job.Bytes = {};
}

} // namespace

void PictureImporter::Start(std::vector<ImportJob>& jobs) {
    work_.Start(jobs.size(), [&jobs, encoding = encoding_](std::size_t at) {
        // A job that already has a reason is passed over.
        if (jobs[at].Reason.empty()) {
            Import(jobs[at], encoding);
        }
    });
}

} // namespace inkswap::cli
