// The FileBuffer's own memory, taken and given back where VwLocalUp and
// VwLocalDown need it; the platform's allocation stays in this room.
#pragma once

#include "input/file_buffer.h"

// A zero-filled buffer that reads through hostFile, or null when no memory is left.
FileBuffer* CreateFileBuffer(HostFile* hostFile);
// Gives the buffer's memory back; the HostFile it read through, or null for a
// null buffer.
HostFile* ReleaseFileBuffer(FileBuffer* fb);
