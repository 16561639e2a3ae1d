# The web build: the same engine, game and scenes compiled to WebAssembly with Emscripten,
# linked against libraries built for wasm from Debian's sources (scripts/web/deps.sh), with the
# browser's services behind the platform interfaces. scripts/web/build.sh configures it:
#
#   emcmake cmake -S . -B build-web -DKORVANE_WEB_DEPS=<folder deps.sh printed>
#
# What stays on the desktop: libcurl (the browser fetches), the built-in payment sandbox
# (SQLite and server threads; the page's origin serves the payments), the WebKitGTK helper
# (checkout pages open in a frame of the page), the scripted driver, the tests and the tools.

set(KORVANE_WEB_DEPS "" CACHE PATH "The libraries built for wasm by scripts/web/deps.sh")
if(NOT KORVANE_WEB_DEPS OR NOT EXISTS "${KORVANE_WEB_DEPS}/.complete")
  message(FATAL_ERROR "KORVANE_WEB_DEPS must name the folder scripts/web/deps.sh built")
endif()
set(WEB_DEPS "${KORVANE_WEB_DEPS}")

add_compile_options(-Wall -Wextra -Wpedantic)
if(KORVANE_WERROR)
  add_compile_options(-Werror)
endif()
# Header-only fmt and spdlog (Debian's packages, as they are).
add_compile_definitions(FMT_HEADER_ONLY=1)
# C++20 coroutines from libc++ 13, which keeps them under std::experimental.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/compat")
add_compile_options(-Wno-deprecated-experimental-coroutine)
# The routines' symmetric transfer is a guaranteed tail call, which wasm has as its tail-call
# feature (Chrome 112, Firefox 121, Safari 18.2 and later).
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
# The game catches what its readers throw (the JSON reader, the file system) as on the desktop.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(SYSTEM "${WEB_DEPS}/include" "${WEB_DEPS}/include/SDL2" "${WEB_DEPS}/include/imgui")
# stb's PNG writer for screenshots, header-only (Debian's libstb-dev; its folder holds stb alone).
include_directories(SYSTEM /usr/include/stb)

configure_file(engine/Version.h.in ${CMAKE_BINARY_DIR}/generated/engine/Version.h @ONLY)

set(WEB_LIBS
    "${WEB_DEPS}/lib/libSDL2_ttf.a" "${WEB_DEPS}/lib/libfreetype.a" "${WEB_DEPS}/lib/libSDL2_image.a"
    "${WEB_DEPS}/lib/libSDL2_mixer.a" "${WEB_DEPS}/lib/libimgui.a" "${WEB_DEPS}/lib/libSDL2.a"
    "${WEB_DEPS}/lib/libcrypto.a" "${WEB_DEPS}/lib/libz.a")

file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp engine/tween/*.cpp engine/ui/*.cpp engine/render/*.cpp)
# The browser has no file locks (Emscripten's flock says yes to everyone): the page's lock on the
# saves' folder is a Web Lock that the tab holds.
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/DataFolderLock\\.cpp$")
list(APPEND ENGINE_SOURCES web/WebDataFolderLock.cpp)
add_library(korvane_engine STATIC ${ENGINE_SOURCES})
target_include_directories(korvane_engine PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)

# Platform services: the interfaces and doubles as on the desktop, the browser's implementations
# in place of libcurl and the helper process.
file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp)
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "/platform/http/CurlHttpClient\\.cpp$")
list(FILTER PLATFORM_SOURCES EXCLUDE REGEX "/platform/webview/(HelperWebView|ChildProcess)\\.cpp$")
add_library(korvane_platform STATIC ${PLATFORM_SOURCES})
target_link_libraries(korvane_platform PUBLIC korvane_engine)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp ui/*.cpp ads/*.cpp net/*.cpp pay/*.cpp)
add_library(korvane_game STATIC ${GAME_SOURCES})
target_link_libraries(korvane_game PUBLIC korvane_engine korvane_platform)

file(GLOB SDL_BACKEND_SOURCES CONFIGURE_DEPENDS engine/sdl/*.cpp)
add_library(korvane_sdl STATIC ${SDL_BACKEND_SOURCES})
target_link_libraries(korvane_sdl PUBLIC korvane_engine)

# The art and sounds, and the scenes, both targets share; the desktop's entry, frame loop,
# services and script driver (app/, script/) stay out.
file(GLOB ART_SOURCES CONFIGURE_DEPENDS art/*.cpp)
add_library(korvane_art STATIC ${ART_SOURCES})
target_link_libraries(korvane_art PUBLIC korvane_engine)
file(GLOB SCENE_SOURCES CONFIGURE_DEPENDS scenes/*.cpp)
add_library(korvane_scenes STATIC ${SCENE_SOURCES})
target_link_libraries(korvane_scenes PUBLIC korvane_art korvane_game)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS web/*.cpp)
list(FILTER WEB_SOURCES EXCLUDE REGEX "/web/WebDataFolderLock\\.cpp$")
add_executable(korvane-cubes ${WEB_SOURCES})
target_link_libraries(korvane-cubes PRIVATE korvane_scenes korvane_sdl ${WEB_LIBS})
set_target_properties(korvane-cubes PROPERTIES SUFFIX ".js")

# The game's resources (its own display font under fonts/ among them) and Debian's DejaVu fonts,
# at the paths the desktop reads them from, in one package the page preloads.
set(WEB_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are")
set(WEB_FONT_PATH "/usr/share/fonts/truetype/dejavu")
set(WEB_LINK_FLAGS
    -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 -lidbfs.js
    # What Emscripten adds for its own SDL2: SDL's audio and callbacks call these from JS.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-library-funcs.json"
    # The heap starts small and grows as the game needs it, so its size is what the game uses.
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16777216 -sTOTAL_STACK=1048576
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMIN_WEBGL_VERSION=1
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    "--pre-js=${CMAKE_SOURCE_DIR}/web/korvane-page.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/resources@/resources"
    "--preload-file=${WEB_FONT_DIR}/DejaVuSans.ttf@${WEB_FONT_PATH}/DejaVuSans.ttf"
    "--preload-file=${WEB_FONT_DIR}/DejaVuSans-Bold.ttf@${WEB_FONT_PATH}/DejaVuSans-Bold.ttf")
option(KORVANE_WEB_ASSERTIONS "Emscripten's run-time checks and names in the wasm (a larger, slower page)" OFF)
if(KORVANE_WEB_ASSERTIONS)
  list(APPEND WEB_LINK_FLAGS -sASSERTIONS=2 -sSAFE_HEAP=0 --profiling-funcs)
endif()
target_link_options(korvane-cubes PRIVATE ${WEB_LINK_FLAGS})
set_property(TARGET korvane-cubes APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/korvane-page.js")

# The page: the game's files beside its HTML, ready for korvane-sandbox --web-root.
add_custom_command(TARGET korvane-cubes POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/page
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_BINARY_DIR}/page/index.html
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:korvane-cubes>/korvane-cubes.js
          $<TARGET_FILE_DIR:korvane-cubes>/korvane-cubes.wasm $<TARGET_FILE_DIR:korvane-cubes>/korvane-cubes.data
          ${CMAKE_BINARY_DIR}/page/
  VERBATIM)

# The browser's HTTP client on its own, in a page of its own, for tests/web/fetch.test.mjs.
add_executable(korvane-fetch-probe tests/web/FetchProbe.cpp)
target_link_libraries(korvane-fetch-probe PRIVATE korvane_platform)
set_target_properties(korvane-fetch-probe PROPERTIES SUFFIX ".js")
target_link_options(korvane-fetch-probe PRIVATE -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0 -sENVIRONMENT=web
                    -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_FUNCTIONS=_main,_malloc,_free
                    -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8)
add_custom_command(TARGET korvane-fetch-probe POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/test-page
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tests/web/fetch-probe.html ${CMAKE_BINARY_DIR}/test-page/index.html
  COMMAND ${CMAKE_COMMAND} -E echo_append "{\"probe\": true}" > ${CMAKE_BINARY_DIR}/test-page/probe.json
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:korvane-fetch-probe>/korvane-fetch-probe.js
          $<TARGET_FILE_DIR:korvane-fetch-probe>/korvane-fetch-probe.wasm ${CMAKE_BINARY_DIR}/test-page/
  VERBATIM)

# The checkout's frame on its own, in a page of its own beside the fetch probe, with the pages it
# loads, for tests/web/frame.test.mjs.
add_executable(korvane-frame-probe tests/web/FrameProbe.cpp)
target_link_libraries(korvane-frame-probe PRIVATE korvane_platform)
set_target_properties(korvane-frame-probe PROPERTIES SUFFIX ".js")
target_link_options(korvane-frame-probe PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
                    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
                    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8
                    "--pre-js=${CMAKE_SOURCE_DIR}/web/korvane-page.js")
set_property(TARGET korvane-frame-probe APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/korvane-page.js")
add_custom_command(TARGET korvane-frame-probe POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/test-page
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tests/web/frame-probe.html ${CMAKE_BINARY_DIR}/test-page/frame.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/tests/web/pages/frame-a.html
          ${CMAKE_SOURCE_DIR}/tests/web/pages/frame-b.html ${CMAKE_BINARY_DIR}/test-page/
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:korvane-frame-probe>/korvane-frame-probe.js
          $<TARGET_FILE_DIR:korvane-frame-probe>/korvane-frame-probe.wasm ${CMAKE_BINARY_DIR}/test-page/
  VERBATIM)
