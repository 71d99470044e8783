// The toolkit's own texts follow the language of config.ini and a live change
// of it: a real stock Yes/No message box is shown and its button texts read
// from the screen's widgets.
#include "main_window_support.h"

#include <wx/stockitem.h>
#include <wx/timer.h>

#include <dlfcn.h>
#include <chrono>

using namespace sealer;

namespace {

// GTK, reached through the library that wx has loaded.
struct Gtk {
    using WidgetFn = void* (*)(void*);
    void* (*widgetForResponse)(void*, int) = nullptr;
    void (*response)(void*, int) = nullptr;
    int (*isMapped)(void*) = nullptr;
    void* (*children)(void*) = nullptr;  // a GList of a container's children
    const char* (*labelText)(void*) = nullptr;
    int (*isA)(void*, unsigned long) = nullptr;
    unsigned long (*containerType)() = nullptr;
    unsigned long (*labelType)() = nullptr;

    Gtk()
    {
        auto get = [](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(RTLD_DEFAULT, name));
        };
        get(widgetForResponse, "gtk_dialog_get_widget_for_response");
        get(response, "gtk_dialog_response");
        get(isMapped, "gtk_widget_get_mapped");
        get(children, "gtk_container_get_children");
        get(labelText, "gtk_label_get_text");
        get(isA, "g_type_check_instance_is_a");
        get(containerType, "gtk_container_get_type");
        get(labelType, "gtk_label_get_type");
    }
    bool Ok() const
    {
        return widgetForResponse && response && isMapped && children && labelText && isA &&
               containerType && labelType;
    }

    // The texts of every label inside `widget`, in order.
    std::string Texts(void* widget) const
    {
        if (isA(widget, labelType())) return labelText(widget);
        std::string texts;
        if (!isA(widget, containerType())) return texts;
        struct GList {
            void* data;
            GList* next;
            GList* prev;
        };
        auto* list = static_cast<GList*>(children(widget));
        for (GList* item = list; item; item = item->next) texts += Texts(item->data);
        if (auto freeList = reinterpret_cast<void (*)(void*)>(dlsym(RTLD_DEFAULT, "g_list_free")))
            freeList(list);
        return texts;
    }
};

constexpr int kGtkResponseYes = -8;
constexpr int kGtkResponseNo = -9;

struct YesNo {
    std::string yes, no;
};

// Shows a stock Yes/No message box over `parent`, reads its buttons once it is
// on the screen and answers No.
YesNo ShowYesNoBox(wxWindow* parent)
{
    const Gtk gtk;
    if (!gtk.Ok()) {
        ADD_FAILURE() << "GTK functions not found";
        return {};
    }
    RealModalDialogs real;
    wxMessageDialog box(parent, "?", "Test", wxYES_NO);
    YesNo seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        void* dialog = box.GetHandle();
        if (dialog && gtk.isMapped(dialog)) {
            seen.yes = gtk.Texts(gtk.widgetForResponse(dialog, kGtkResponseYes));
            seen.no = gtk.Texts(gtk.widgetForResponse(dialog, kGtkResponseNo));
            poll.Stop();
            gtk.response(dialog, kGtkResponseNo);
        } else if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the message box did not appear";
            poll.Stop();
            if (dialog) gtk.response(dialog, kGtkResponseNo);
        }
    });
    poll.Start(20);
    EXPECT_EQ(box.ShowModal(), wxID_NO);
    return seen;
}

std::string StockCancel()
{
    return wxGetStockLabel(wxID_CANCEL, wxSTOCK_NOFLAGS).utf8_string();
}

}  // namespace

TEST_F(MainWindowTest, RealInputToolkitTextsFollowTheChosenLanguageLive)
{
    std::string config = m_dir->ConfigText();
    const auto at = config.find("Language\n[1033]\n");
    ASSERT_NE(at, std::string::npos);
    m_dir->WriteConfigText(config.replace(at, 16, "Language\n[1031]\n"));

    TestMainDlg& dlg = Start();
    dlg.Show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsShownOnScreen(); }));

    struct Step {
        const char* tag;  // chosen before the step; empty: as started
        const char* yes;
        const char* no;
        const char* cancel;  // the toolkit's own catalogue
    };
    for (const Step& step :
         {Step{"", "Ja", "Nein", "Abbrechen"}, Step{"[1036]", "Oui", "Non", "Annuler"},
          Step{"[1033]", "Yes", "No", "Cancel"}}) {
        if (*step.tag) wxTEST_DIALOG(dlg.OnLanguageSelection(), ExpectLanguage(step.tag));
        const YesNo buttons = ShowYesNoBox(&dlg);
        EXPECT_EQ(buttons.yes, step.yes) << step.tag;
        EXPECT_EQ(buttons.no, step.no) << step.tag;
        EXPECT_EQ(StockCancel(), step.cancel) << step.tag;
    }
}
