/*
 * Turns each job's screen into an indexed picture, using the shared look with the job's own
 * border. It then encodes that picture as GIF or PNG into the job's bytes, and Done records
 * whether encoding succeeded.
 */
#include "cli/picture_jobs.h"

#include "cli/gif_writer.h"
#include "cli/png_writer.h"
#include "screen/indexed_picture.h"

namespace inkswap::cli {

namespace {

void Encode(PictureJob& job, PictureLook look, ImageFormat format) {
    const bool gif = format == ImageFormat::Gif;
    // The look is a copy, so one job's border never reaches another's.
    look.Border = job.Border;
    const IndexedPicture picture = MakeIndexedPicture(job.Screen.data(), look, gif);
    job.Done = gif ? EncodeGif(picture, job.Encoded) : EncodePng(picture, job.Encoded);
}

} // namespace

void PictureEncoder::Start(std::vector<PictureJob>& jobs) {
    // The look and format are copied into the task, but the jobs are held by reference and so must
    // outlive Wait.
    work_.Start(jobs.size(), [&jobs, look = look_, format = format_](std::size_t at) {
        Encode(jobs[at], look, format);
    });
}

} // namespace inkswap::cli
