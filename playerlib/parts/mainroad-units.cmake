# The units of the main road: the MPEG decoder unit, the waveOut output and the
# WAV-file output.
target_sources(playerlib PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../src/XingInputFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/MciOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../src/WfileOutput.cpp
)
target_link_libraries(playerlib PUBLIC mpegcore)

if(KOVA_TESTS)
  kova_test(playerlib_mainroad_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/MainRoadTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../src/mpeg/tests/FrameBuilder.cpp LIBS playerlib mpegfile TIMEOUT 120)
endif()

# The MP3 fixtures and their mpg123 decodes are made here by the Linux peers
# (the tests themselves run under Wine, which sees / as Z:).
if(KOVA_TESTS)
  set(MAINROAD_FIXTURES ${CMAKE_CURRENT_BINARY_DIR}/mainroad-fixtures)
  file(MAKE_DIRECTORY ${MAINROAD_FIXTURES})
  find_program(MAINROAD_SOX sox)
  find_program(MAINROAD_LAME lame)
  find_program(MAINROAD_MPG123 mpg123)
  if(MAINROAD_SOX AND MAINROAD_LAME AND MAINROAD_MPG123 AND NOT EXISTS ${MAINROAD_FIXTURES}/big-frames.ref.wav)
    execute_process(COMMAND ${MAINROAD_SOX} -n -r 44100 -c 2 -b 16 ${MAINROAD_FIXTURES}/tone.wav
                            synth 4 sine 440 sine 660 vol 0.5 WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_LAME} --quiet -t -b 128 tone.wav cbr.mp3 WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_LAME} --quiet -V 4 tone.wav vbr.mp3 WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_SOX} -n -r 44100 -c 2 -b 16 short.wav synth 0.05 sine 440
                    WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_LAME} --quiet -t -b 128 short.wav short.mp3 WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_MPG123} -q --no-gapless -w ref.wav cbr.mp3 WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    # As encoders leave it: a first frame that carries the stream's record, not sound.
    execute_process(COMMAND ${MAINROAD_LAME} --quiet -b 128 tone.wav tagged.mp3 WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_MPG123} -q --no-gapless -w ref-tagged.wav tagged.mp3
                    WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    # For seeking: a sweep never repeats, so where a decode lands shows in its sound. A CBR
    # file behind an ID3v2 tag without a record frame, one with LAME's record and table,
    # and a VBR file.
    execute_process(COMMAND ${MAINROAD_SOX} -n -r 44100 -c 2 -b 16 sweep.wav synth 20 sine 200-6000 vol 0.5
                    WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_LAME} --quiet -t -b 128 --add-id3v2 --pad-id3v2-size 3000 --tt Sweep
                            sweep.wav seek-cbr.mp3 WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_LAME} --quiet -b 128 sweep.wav seek-info.mp3 WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_LAME} --quiet -V 2 sweep.wav seek-vbr.mp3 WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    # Layer II at 384 kbit/s and 32 kHz: 1728-byte frames, the largest MPEG-1 has.
    find_program(MAINROAD_TWOLAME twolame)
    execute_process(COMMAND ${MAINROAD_SOX} -n -r 32000 -c 2 -b 16 big-frames.wav synth 3 sine 300-3000 vol 0.5
                    WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_TWOLAME} --quiet -b 384 big-frames.wav big-frames.mp2
                    WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    execute_process(COMMAND ${MAINROAD_MPG123} -q --no-gapless -w big-frames.ref.wav big-frames.mp2
                    WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    foreach(name seek-cbr seek-info seek-vbr)
      execute_process(COMMAND ${MAINROAD_MPG123} -q --no-gapless -w ${name}.ref.wav ${name}.mp3
                      WORKING_DIRECTORY ${MAINROAD_FIXTURES})
    endforeach()
  endif()
  if(TARGET playerlib_mainroad_test)
    target_compile_definitions(playerlib_mainroad_test PRIVATE KOVA_MAINROAD_FIXTURES="Z:${MAINROAD_FIXTURES}")
  endif()
endif()

# scripts/bench/seek.sh runs it.
add_executable(seek_bench EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/../bench/SeekBench.cpp)
target_link_libraries(seek_bench PRIVATE playerlib)
