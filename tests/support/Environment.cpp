/*
 * Constructors change a process-wide setting and destructors set it once more, so EnvScope objects
 * for the same variable must end in reverse order.
 */
#include "support/Environment.h"

#include "sys/Platform.h"

#include <cstdlib>

using namespace sealer;

namespace testsupport {

EnvScope::EnvScope(const char* name, const char* value) : m_name(name)
{
    if (const char* old = std::getenv(name)) {
        m_hadOld = true;
        // Copied before setenv() or unsetenv() runs, since either may invalidate the text getenv()
        // returned.
        m_old = old;
    }
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

EnvScope::~EnvScope()
{
    if (m_hadOld)
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

ProgramDirScope::ProgramDirScope(const std::string& dir)
{
    platform::SetProgramDirOverride(dir);
}

ProgramDirScope::~ProgramDirScope()
{
    platform::SetProgramDirOverride("");
}

}  // namespace testsupport
