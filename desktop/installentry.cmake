# Run by `cmake --install` (see CMakeLists.txt): writes the desktop entry of
# the installed bundle from orvane.desktop.in and installs it. The Exec and
# Icon values are written as DesktopEntry::execValue and DesktopEntry::text
# write them (src/platform/desktopentry.cpp), so the updater, writing the
# entry again after an update, writes this same file.


# A value of the string type: back-slashes doubled, line breaks and tabs escaped.
function(orvane_string_value out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(program "${prefix}/${ORVANE_INSTALL_LIBDIR}/Orvane.app/Contents/MacOS/${ORVANE_EXECUTABLE_NAME}")
# Inside the quotes of an Exec argument, ", `, $ and \ take a back-slash and
# a field code's % is doubled.
string(REPLACE "\\" "\\\\" quoted "${program}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
orvane_string_value(exec "\"${quoted}\"")
orvane_string_value(icon "${ORVANE_BUNDLE_IDENTIFIER}")

file(READ "${ORVANE_DESKTOP_TEMPLATE}" entry)
# The template's fields, @NAME@, spelt so that CMake does not read them as variables.
set(at "@")
# The identifier first: the Exec value, filled last, is never read again.
string(REPLACE "${at}ORVANE_BUNDLE_IDENTIFIER${at}" "${icon}" entry "${entry}")
string(REPLACE "${at}ORVANE_DESKTOP_EXEC${at}" "${exec}" entry "${entry}")
# Staged in a folder of this prefix's own, so that installs into two
# prefixes at once (the tests do) never install each other's entry.
string(MD5 tag "${prefix}")
set(staged "${ORVANE_DESKTOP_STAGE}/${tag}/${ORVANE_BUNDLE_IDENTIFIER}.desktop")
file(WRITE "${staged}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ORVANE_INSTALL_DATADIR}/applications" TYPE FILE FILES "${staged}")
