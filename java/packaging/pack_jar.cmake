# cmake -P pack_jar.cmake: packs one jar from a staging folder.
#   JAR_TOOL   the JDK's jar
#   OUTPUT     the jar to write (written under a temporary name, then renamed)
#   MANIFEST   the manifest to use
#   STAGE      the staging folder (emptied first)
#   EXTRACT    jars whose entries go in, their own manifests left out
#   DIRS       folders whose contents go in
#   FILES      SOURCE|ENTRY pairs: a file and its path inside the jar
#   COPIES     further names of the finished jar
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")

function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "pack_jar: failed (${status}): ${ARGN}")
    endif()
endfunction()

foreach(jar IN LISTS EXTRACT)
    run("${JAR_TOOL}" xf "${jar}")
endforeach()
file(REMOVE "${STAGE}/META-INF/MANIFEST.MF")
foreach(dir IN LISTS DIRS)
    file(COPY "${dir}/" DESTINATION "${STAGE}")
endforeach()
foreach(pair IN LISTS FILES)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 entry)
    get_filename_component(folder "${STAGE}/${entry}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${source}" "${STAGE}/${entry}")
endforeach()

run("${JAR_TOOL}" --create --file "${OUTPUT}.tmp" --manifest "${MANIFEST}" -C "${STAGE}" .)
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
foreach(copy IN LISTS COPIES)
    file(COPY_FILE "${OUTPUT}" "${copy}")
endforeach()
