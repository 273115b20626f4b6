// Document content shared by the revision tests: tracked changes, protection, and a check for leftovers.
#pragma once

#include <string>

namespace testsupport {

// A body paragraph with one insertion ("added") and one deletion ("removed").
inline const std::string kTrackedBody =
    R"(<w:p><w:ins w:id="1" w:author="A"><w:r><w:t>added</w:t></w:r></w:ins>)"
    R"(<w:del w:id="2" w:author="A"><w:r><w:delText>removed</w:delText></w:r></w:del></w:p>)";

// Settings content: protection that an unprotect without password lifts.
inline const std::string kOpenProtection = R"(<w:documentProtection w:edit="trackedChanges" w:enforcement="1"/>)";

// Settings content: read-only protection with a password.
inline const std::string kPasswordProtection =
    R"(<w:documentProtection w:edit="readOnly" w:enforcement="1" w:cryptAlgorithmSid="4" )"
    R"(w:cryptSpinCount="100000" w:hash="9oN7nWkCAyEZib1RomSJTjmPpCY=" w:salt="ZUdHa+D8F/OAKP3I7ssUnQ=="/>)";

// True when a part still holds an insertion or a deletion.
inline bool HasRevisionMarks(const std::string& xml)
{
    return xml.find("<w:ins ") != std::string::npos || xml.find("<w:del ") != std::string::npos;
}

} // namespace testsupport
