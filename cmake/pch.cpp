// Compiled only so that the shared precompiled headers (OrvanePrecompiledHeaders.cmake)
// have a target to be built in.
