# The engine facade the application drives. Its tar.gz work goes to the theme
# archive class of the skins, which needs nothing of the engine.
target_sources(playerlib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../src/PlayerEngine.cpp)
target_link_libraries(playerlib PUBLIC kova_themes)

# scripts/harness info|tgz|untgz run it; scripts/bench/tgz.sh times it against tar.
add_executable(kova_engine_harness ${CMAKE_CURRENT_LIST_DIR}/../harness/EngineHarness.cpp)
target_link_libraries(kova_engine_harness PRIVATE playerlib)

if(KOVA_TESTS)
  # MP3 files with and without tags, CRC, copyright, emphasis and original
  # flags, an MPEG-2 mono one, and the WAV they come from, made by the Linux
  # peers (the tests run under Wine, which sees / as Z:).
  set(FACADE_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/facade-fixtures)
  file(MAKE_DIRECTORY ${FACADE_FIXTURES})
  find_program(FACADE_SOX sox)
  find_program(FACADE_LAME lame)
  if(FACADE_SOX AND FACADE_LAME AND NOT EXISTS ${FACADE_FIXTURES}/mono22.mp3)
    execute_process(COMMAND ${FACADE_SOX} -n -r 44100 -c 2 -b 16 tone.wav synth 3 sine 440 sine 660 vol 0.5
                    WORKING_DIRECTORY ${FACADE_FIXTURES})
    execute_process(COMMAND ${FACADE_LAME} --quiet -t -b 128 tone.wav plain.mp3 WORKING_DIRECTORY ${FACADE_FIXTURES})
    execute_process(COMMAND ${FACADE_LAME} --quiet -t -b 128 -p -c -o -e 5 tone.wav flags.mp3
                    WORKING_DIRECTORY ${FACADE_FIXTURES})
    execute_process(COMMAND ${FACADE_LAME} --quiet -t -b 128 --id3v1-only --tt Title --ta Artist --tl Album
                            --ty 1999 --tn 7 --tg Rock --tc Remark tone.wav tagged.mp3
                    WORKING_DIRECTORY ${FACADE_FIXTURES})
    execute_process(COMMAND ${FACADE_LAME} --quiet -t -m m --resample 22.05 -b 32 tone.wav mono22.mp3
                    WORKING_DIRECTORY ${FACADE_FIXTURES})
  endif()
  kova_test(playerlib_facade_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/PlayerEngineTest.cpp
            LIBS playerlib TIMEOUT 120)
  target_compile_definitions(playerlib_facade_test PRIVATE KOVA_FACADE_FIXTURES="Z:${FACADE_FIXTURES}")
endif()
