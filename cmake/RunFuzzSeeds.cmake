# Runs one fuzz target briefly: a fixed seed and a fixed number of runs over its checked-in seeds. New
# inputs the run finds go to a fresh work folder, never into the checked-in corpus.
# cmake -DFUZZER=... -DCORPUS=... -DWORK=... -DRUNS=... -P RunFuzzSeeds.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Entries that go through real files write them below the temporary folder, a flushed write per run: in
# memory (/dev/shm) that takes seconds where a disk takes minutes, for the same inputs and checks. A folder
# of this run's own there, removed afterwards, also takes away what a crashed run left; without a usable
# /dev/shm the run keeps the usual temporary folder.
execute_process(COMMAND mktemp -d /dev/shm/lumora-fuzz.XXXXXX OUTPUT_VARIABLE memoryFolder
                RESULT_VARIABLE mktempResult OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(mktempResult EQUAL 0)
  set(ENV{TMPDIR} "${memoryFolder}")
endif()

execute_process(
  COMMAND "${FUZZER}" -seed=1 -runs=${RUNS} -max_len=65536 -timeout=60 -artifact_prefix=${WORK}/ "${WORK}"
          "${CORPUS}"
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE result)
if(mktempResult EQUAL 0)
  file(REMOVE_RECURSE "${memoryFolder}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the crashing input is in ${WORK}")
endif()
