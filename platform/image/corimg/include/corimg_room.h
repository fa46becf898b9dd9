/*
 * The memory the machine can still give the image core: every pixel buffer
 * (a new image, new frames, an undo copy, a CorImgAlloc block) is checked
 * against it before it is allocated, and one that does not fit is refused
 * with COR_ERR_NO_MEMORY (a null block), nothing allocated.
 *
 * The room is the least of MemAvailable (/proc/meminfo), what the memory
 * limits of the process's cgroup and of every cgroup above it leave (v2 and
 * v1; page cache that can be dropped counts as free), what RLIMIT_AS and
 * RLIMIT_DATA leave, and, when VISTREL_MEMORY_MB is set, that many megabytes
 * less what the core holds; pixels handed out but not yet written count as
 * used.  A request may take the room less a margin for the rest of the
 * program: a sixteenth of it, at least 64 MB.
 */
#ifndef CORIMG_ROOM_H
#define CORIMG_ROOM_H

#include "corimg.h"

/* The bytes one request may take now, the margin left out; ULLONG_MAX when
   nothing bounds it. */
VT_EXPORT ULONGLONG CorImgMemoryRoom(void);

/* For tests: the room of /proc/meminfo and of the cgroups as read from the
   files under `root` (a folder standing for "/"), without margin, limits of
   the process or VISTREL_MEMORY_MB; ULLONG_MAX when they give no bound. */
VT_EXPORT ULONGLONG CorImgMemoryRoomUnder(const char* root);

#endif /* CORIMG_ROOM_H */
