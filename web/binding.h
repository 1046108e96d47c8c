// The functions the browser page calls in tagfind-core.js, as binding.cpp
// defines them; each is described there. Declared here so that the
// compiler holds the definitions to these, and native tests can call them.
#ifndef TAGFIND_WEB_BINDING_H
#define TAGFIND_WEB_BINDING_H

#include <cstddef>
#include <cstdint>

extern "C" {

const char* tagfind_version();
std::size_t tagfind_map_read_limit();
const char* tagfind_schema();
std::size_t tagfind_schema_size();
unsigned char* tagfind_input(std::size_t size);
int tagfind_run(std::size_t name_size, std::size_t map_size, std::size_t answers_size, int mode, int source);
const std::uint32_t* tagfind_map_fingerprint();
const char* tagfind_output();
std::size_t tagfind_output_size();
const std::int32_t* tagfind_load();
const std::int32_t* tagfind_searches();
int tagfind_line_count();
const std::int32_t* tagfind_lines();
int tagfind_sector_count();
const std::int32_t* tagfind_sectors();
int tagfind_wall_count();
const std::int32_t* tagfind_walls();
const std::int32_t* tagfind_sprite_read();
int tagfind_sprite_count();
const std::int32_t* tagfind_sprites();

}  // extern "C"

#endif
