#include "app/MessageBoxWidth.h"

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace sealer {

int WidthForTitle(int titleWidth)
{
    // Window managers draw titles a little larger than the dialog's text,
    // beside a close button and perhaps two more.
    return titleWidth * 5 / 4 + 120;
}

#ifdef __WXGTK__
namespace {

// The toolkit's functions, looked up at run time so that no GTK headers or
// link flags are needed (as for the other toolkit settings of the program).
struct Gtk {
    using GetType = unsigned long (*)();
    GetType messageDialogType = Sym<GetType>("gtk_message_dialog_get_type");
    GetType widgetType = Sym<GetType>("gtk_widget_get_type");
    int (*isA)(void*, unsigned long) = Sym<decltype(isA)>("g_type_check_instance_is_a");
    unsigned (*signalLookup)(const char*,
                             unsigned long) = Sym<decltype(signalLookup)>("g_signal_lookup");
    unsigned long (*addHook)(unsigned, unsigned, int (*)(void*, unsigned, const void*, void*),
                             void*, void (*)(void*)) =
        Sym<decltype(addHook)>("g_signal_add_emission_hook");
    void* (*valueObject)(const void*) = Sym<decltype(valueObject)>("g_value_get_object");
    const char* (*windowTitle)(void*) = Sym<decltype(windowTitle)>("gtk_window_get_title");
    void* (*createLayout)(void*, const char*) =
        Sym<decltype(createLayout)>("gtk_widget_create_pango_layout");
    void (*layoutSize)(void*, int*,
                       int*) = Sym<decltype(layoutSize)>("pango_layout_get_pixel_size");
    void (*unref)(void*) = Sym<decltype(unref)>("g_object_unref");
    void (*getSizeRequest)(void*, int*,
                           int*) = Sym<decltype(getSizeRequest)>("gtk_widget_get_size_request");
    void (*setSizeRequest)(void*, int,
                           int) = Sym<decltype(setSizeRequest)>("gtk_widget_set_size_request");

    template <typename F>
    static F Sym(const char* name)
    {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    bool Complete() const
    {
        return messageDialogType && widgetType && isA && signalLookup && addHook && valueObject &&
               windowTitle && createLayout && layoutSize && unref && getSizeRequest &&
               setSizeRequest;
    }
};

const Gtk& Toolkit()
{
    static const Gtk gtk;
    return gtk;
}

// Runs whenever a widget is shown; widens message boxes for their title.
int OnShow(void*, unsigned, const void* params, void*)
{
    const Gtk& gtk = Toolkit();
    void* widget = gtk.valueObject(params);  // the first parameter: the widget shown
    if (!widget || !gtk.isA(widget, gtk.messageDialogType())) return 1;
    const char* title = gtk.windowTitle(widget);
    if (!title || !*title) return 1;
    void* layout = gtk.createLayout(widget, title);
    int titleWidth = 0, titleHeight = 0;
    gtk.layoutSize(layout, &titleWidth, &titleHeight);
    gtk.unref(layout);
    int width = -1, height = -1;
    gtk.getSizeRequest(widget, &width, &height);
    const int needed = WidthForTitle(titleWidth);
    if (width < needed) gtk.setSizeRequest(widget, needed, height);
    return 1;  // stay installed
}

}  // namespace

void FitMessageBoxesToTheirTitles()
{
    static bool installed = false;
    const Gtk& gtk = Toolkit();
    if (installed || !gtk.Complete()) return;
    installed = true;
    gtk.addHook(gtk.signalLookup("show", gtk.widgetType()), 0, &OnShow, nullptr, nullptr);
}
#else
void FitMessageBoxesToTheirTitles() {}
#endif

}  // namespace sealer
