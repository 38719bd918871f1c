/* The system's loader, named in a field with room for a longer path: a self-contained
   packed program names its carried loader there instead, in the copy it unpacks. The
   program is linked with --no-dynamic-linker, so that this is its only .interp section. */
__attribute__((section(".interp"), used, aligned(1))) static const char interpreter[1024] =
    "/lib64/ld-linux-x86-64.so.2";
