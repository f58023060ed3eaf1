// What the foreign tab host (foreign_tab_host.cpp) and the test that starts
// it agree on.
#pragma once

// The control's identifier in its parent.
constexpr int kForeignTabId = 300;
// Its item texts, built-in strings that the test language translates.
constexpr const wchar_t* kForeignTabItems[2] = {L"First tab", L"Second tab"};
// The name of the message that asks the control what it has seen.
constexpr const wchar_t* kForeignTabQuery = L"tolka2ForeignTabQuery";
