# velmora_embed(<target> <symbol> <file>): carries <file> inside <target> as bytes.
#
# Generates, at build time and again whenever the file changes, a source file with the
# bytes as a constexpr array and a header "embedded/<symbol>.h" that declares
#   namespace velmora::embedded { extern const std::span<const std::uint8_t> <symbol>; }
# The output depends only on the file's bytes, so builds are reproducible.
set(VELMORA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

function(velmora_embed target symbol file)
  get_filename_component(input "${file}" ABSOLUTE)
  set(out_dir ${PROJECT_BINARY_DIR}/embedded)
  set(source ${out_dir}/${symbol}.cpp)
  set(header ${out_dir}/${symbol}.h)
  add_custom_command(
    OUTPUT ${source} ${header}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DSYMBOL=${symbol} -DSOURCE=${source}
            -DHEADER=${header} -P ${VELMORA_EMBED_SCRIPT}
    DEPENDS ${input} ${VELMORA_EMBED_SCRIPT}
    COMMENT "Embedding ${file} as ${symbol}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source} ${header})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR})
endfunction()
