// Shared utility library.
