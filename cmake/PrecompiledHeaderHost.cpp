// The one source of a precompiled-header host (cmake/LumoraPrecompiledHeaders.cmake): the header is made
// beside it, the source itself holds nothing.
