// SPDX-License-Identifier: MIT
#pragma once

namespace tessik::platform {

// Lets go of `fd`, the last hold on a page that has lost its name, without waiting for the file
// system to free its space: a page of hundreds of megabytes takes a good part of the time it
// took to write it, and on a disk mounted with discard even a small one takes milliseconds.
// The descriptor is handed to one helper process per run, started on first need, that outlives
// this one if it must; where no helper can be had, the file is freed here.
void releaseAfterwards(int fd);

} // namespace tessik::platform
