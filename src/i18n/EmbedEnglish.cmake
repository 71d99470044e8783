# Writes OUTPUT, a source file holding the English section ("[1033]" up to
# "[EOL]") of the translation file INPUT as bytes, so that the program has its
# English texts even when it cannot read the file. Run at configure time; the
# section is copied as it is, so the two never differ.
file(READ "${INPUT}" text)
string(FIND "${text}" "[1033]" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "${INPUT} has no [1033] section")
endif()
string(SUBSTRING "${text}" ${begin} -1 text)
string(FIND "${text}" "[EOL]" end)
if(end EQUAL -1)
  message(FATAL_ERROR "${INPUT}: the [1033] section has no [EOL]")
endif()
string(SUBSTRING "${text}" 0 ${end} section)
string(HEX "${section}" hex)
string(LENGTH "${section}" length)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp" "\
#include \"i18n/BuiltInTexts.h\"

namespace sealer {

namespace {
const char kSection[] = {${bytes}};
}  // namespace

std::string_view BuiltInEnglishSection()
{
    return std::string_view(kSection, ${length});
}

}  // namespace sealer
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
