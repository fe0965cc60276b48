# The LZMA SDK's decoder and encoder, public-domain C sources that Debian's lzma-dev installs in
# the system include folder to be compiled into the programs that use them. They are compiled
# from there; only their headers are copied into the build folder, because the cross compiler
# must not search the host's include folders (which also hold liblzma's headers).
find_path(SFX_LZMA_SDK LzmaDec.c PATHS /usr/include/lzma NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SFX_LZMA_SDK)
  message(FATAL_ERROR "The LZMA SDK sources are missing (Debian lzma-dev): run scripts/setup")
endif()
set(SFX_LZMA_SDK_HEADERS ${CMAKE_BINARY_DIR}/lzma-sdk)
file(COPY ${SFX_LZMA_SDK}/Types.h ${SFX_LZMA_SDK}/LzmaDec.h ${SFX_LZMA_SDK}/LzmaEnc.h ${SFX_LZMA_SDK}/LzFind.h
     DESTINATION ${SFX_LZMA_SDK_HEADERS})

# Their warnings are not ours to fix.
set_source_files_properties(${SFX_LZMA_SDK}/LzmaDec.c ${SFX_LZMA_SDK}/LzFind.c
                            PROPERTIES COMPILE_OPTIONS -w)

# The decoder: in the installer, so built like everything in it.
add_library(sfx_lzma_decoder STATIC ${SFX_LZMA_SDK}/LzmaDec.c)
target_include_directories(sfx_lzma_decoder SYSTEM INTERFACE ${SFX_LZMA_SDK_HEADERS})

# The encoder: only sfxpack needs it, single-threaded. Its source is compiled through a file of
# ours that adds encoding after a preset dictionary (sfxpack's deltas).
set(SFX_LZMA_AFTER_PRESET ${CMAKE_SOURCE_DIR}/tools/authoring/codec/lzma_after_preset.c)
set_source_files_properties(${SFX_LZMA_AFTER_PRESET} PROPERTIES COMPILE_OPTIONS -w)
add_library(sfx_lzma_encoder STATIC ${SFX_LZMA_AFTER_PRESET} ${SFX_LZMA_SDK}/LzFind.c)
target_compile_definitions(sfx_lzma_encoder PRIVATE _7ZIP_ST SFX_LZMA_ENC_SOURCE="${SFX_LZMA_SDK}/LzmaEnc.c")
target_include_directories(sfx_lzma_encoder PRIVATE ${SFX_LZMA_SDK_HEADERS})
target_include_directories(sfx_lzma_encoder SYSTEM INTERFACE ${SFX_LZMA_SDK_HEADERS})
