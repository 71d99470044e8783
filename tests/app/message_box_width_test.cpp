// Message boxes are as wide as their title needs. The toolkit's own message
// box is shown (the program's message boxes are these) with a title much
// wider than its text, and its width on screen is measured.

#include "GuiTestSupport.h"

#include "app/MessageBoxWidth.h"

#include <dlfcn.h>

using namespace sealer;

namespace {

template <typename F>
F Sym(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Shows a toolkit message box with `title` and a short text; returns its
// width once it is on screen.
int ShownWidth(const char* title)
{
    const auto newBox =
        Sym<void* (*)(void*, int, int, int, const char*, ...)>("gtk_message_dialog_new");
    const auto setTitle = Sym<void (*)(void*, const char*)>("gtk_window_set_title");
    const auto show = Sym<void (*)(void*)>("gtk_widget_show");
    const auto mapped = Sym<int (*)(void*)>("gtk_widget_get_mapped");
    const auto width = Sym<int (*)(void*)>("gtk_widget_get_allocated_width");
    const auto destroy = Sym<void (*)(void*)>("gtk_widget_destroy");
    if (!newBox || !setTitle || !show || !mapped || !width || !destroy) {
        ADD_FAILURE() << "the toolkit's functions are not there";
        return 0;
    }
    void* box = newBox(nullptr, 0, 4 /* other */, 1 /* OK */, "%s", "Done.");
    setTitle(box, title);
    show(box);
    // Shown and laid out: mapped, and its width no longer changes.
    int shown = 0;
    int steady = 0;
    EXPECT_TRUE(WaitFor([&] {
        if (!mapped(box)) return false;
        steady = width(box) == shown ? steady + 1 : 0;
        shown = width(box);
        return steady >= 20;
    }));
    destroy(box);
    PumpEvents();
    return shown;
}

}  // namespace

TEST(MessageBoxWidth, TheBoxIsAsWideAsItsTitleNeeds)
{
    FitMessageBoxesToTheirTitles();
    const char* longTitle =
        "Qelvonbox Morvane Sealer 2 - Verschl\xC3\xBCsselungsmethode (beim Entschl\xC3\xBCsseln "
        "automatisch erkannt)";
    wxFrame probe(nullptr, wxID_ANY, "");
    const int titleWidth = probe.GetTextExtent(wxString::FromUTF8(longTitle)).x;

    const int shortWidth = ShownWidth("Sealer");
    ASSERT_LT(shortWidth, WidthForTitle(titleWidth)) << "the text alone would make it wide enough";
    EXPECT_GE(ShownWidth(longTitle), WidthForTitle(titleWidth));
}
