# Fails unless the file EXAMPLE appears word for word, indented by four spaces, in the file README.
file(READ ${EXAMPLE} example)
file(READ ${README} readme)
string(REGEX REPLACE "\n([^\n])" "\n    \\1" indented "    ${example}")
string(FIND "${readme}" "${indented}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${README} does not quote ${EXAMPLE} as it is now")
endif()
