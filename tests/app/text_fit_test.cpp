// Every text fits its control in every language section of the shipped
// translation file: the main window and each dialog are laid out in each
// section, and each text is measured in its control's font (wrapped where the
// control wraps) against the room the control has.

#include "main_window_support.h"

#include "app/CAboutDlg.h"
#include "i18n/TextIds.h"

#include <wx/combobox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>

using namespace sealer;

namespace {

// The section tags of the shipped translation file, in file order.
std::vector<std::string> ShippedSections()
{
    std::ifstream in(std::string(SEALER_SHIPPED_DATA_DIR) + "/MorvaneSealertrl.ini");
    std::vector<std::string> tags;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() == 6 && line.front() == '[' && line.back() == ']') tags.push_back(line);
    }
    return tags;
}

int TextWidth(wxWindow* control, const wxString& text)
{
    return control->GetTextExtent(text).x;
}

// The extent of `text` broken at spaces into lines no wider than `width`, in
// the font of `control`.
wxSize WrappedExtent(wxWindow* control, const wxString& text, int width)
{
    wxString lines;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        wxString line;
        for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
            const wxString longer = line.empty() ? word : line + " " + word;
            if (!line.empty() && TextWidth(control, longer) > width) {
                lines += line + "\n";
                line = word;
            } else {
                line = longer;
            }
        }
        lines += line + "\n";
    }
    lines.RemoveLast();
    wxClientDC dc(control);
    dc.SetFont(control->GetFont());
    return dc.GetMultiLineTextExtent(lines);
}

// A one-line label shows its whole text.
void ExpectLabelFits(wxControl* label)
{
    SCOPED_TRACE(label->GetLabelText().utf8_string());
    EXPECT_LE(TextWidth(label, label->GetLabelText()), label->GetClientSize().x);
}

// A group box shows its caption between its corners.
void ExpectCaptionFits(wxStaticBox* box)
{
    SCOPED_TRACE(box->GetLabelText().utf8_string());
    EXPECT_LE(TextWidth(box, box->GetLabelText()) + box->ConvertDialogToPixels(wxSize(8, 0)).x,
              box->GetSize().x);
}

// A button (or a drop-down) is at least as large as the toolkit needs for its text.
void ExpectControlFits(wxControl* control)
{
    SCOPED_TRACE(control->GetLabelText().utf8_string());
    EXPECT_LE(TextWidth(control, control->GetLabelText()), control->GetClientSize().x);
    EXPECT_GE(control->GetSize().x, control->GetBestSize().x);
    EXPECT_GE(control->GetSize().y, control->GetBestSize().y);
}

// No control of `dialog` reaches beyond its client area.
void ExpectChildrenInside(wxWindow* dialog)
{
    const wxRect client(wxPoint(0, 0), dialog->GetClientSize());
    for (wxWindow* child : dialog->GetChildren()) {
        if (!child->IsShown()) continue;
        SCOPED_TRACE(child->GetLabel().utf8_string());
        EXPECT_TRUE(client.Contains(child->GetRect()));
    }
}

class TextFitTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        m_dir = std::make_unique<TempProgramDir>(GetParam());
        ASSERT_TRUE(m_texts.Load());
        ASSERT_EQ(m_texts.Section(), GetParam());
    }
    void TearDown() override
    {
        PumpEvents();
        m_dir.reset();
    }

    std::string Text(int number) const { return m_texts.GetText(number); }

    FakeRegistry m_registry;
    std::unique_ptr<TempProgramDir> m_dir;
    CTranslation m_texts;
};

}  // namespace

// The main window on the screen as it is, and on the work areas of a
// 1366 x 768 screen under a panel and of 800 x 600 and 640 x 480 ones: the
// whole window is on the screen, the list has room for rows, and every text
// fits its control.
TEST_P(TextFitTest, MainWindow)
{
    for (const wxRect& area :
         {wxRect(), wxRect(0, 27, 1366, 741), wxRect(0, 0, 800, 600), wxRect(0, 0, 640, 480)}) {
        SCOPED_TRACE(area.width);
        TestMainDlg dlg;
        dlg.m_workArea = area;
        dlg.OnInitDialog();
        dlg.Show();
        ASSERT_TRUE(WaitFor([&] { return dlg.IsShownOnScreen(); }));
        PumpEvents();
        if (!area.IsEmpty()) {
            EXPECT_LE(dlg.GetSize().x, area.width);
            EXPECT_LE(dlg.GetSize().y, area.height);
        }

        for (wxButton* button :
             {dlg.AddButton, dlg.RemoveButton, dlg.DecryptButton, dlg.EncryptButton}) {
            ExpectControlFits(button);
        }
        ExpectCaptionFits(dlg.MethodGroup);
        EXPECT_GE(dlg.MethodCombo->GetSize().x, dlg.MethodCombo->GetBestSize().x);

        for (int index : {0, 1}) {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            dlg.FileList->GetColumn(index, column);
            EXPECT_LE(TextWidth(dlg.FileList, column.GetText()),
                      dlg.FileList->GetColumnWidth(index));
        }

        // Every text the description box shows outside a batch, the longest
        // too (on a 640 x 480 screen the description may be cut: the list,
        // the method and the buttons come first).
        const bool tiny = !area.IsEmpty() && area.height < 600;
        std::vector<int> numbers(std::begin(TextId::MethodInfos), std::end(TextId::MethodInfos));
        numbers.push_back(TextId::StartInfo);
        for (int number : tiny ? std::vector<int>{} : numbers) {
            SCOPED_TRACE(number);
            const wxSize room = dlg.InfoText->GetClientSize();
            const wxSize extent = WrappedExtent(dlg.InfoText, ToWx(Text(number)), room.x);
            EXPECT_LE(extent.x, room.x);
            EXPECT_LE(extent.y, room.y);
        }
        // The list keeps room for rows however low the screen.
        EXPECT_GE(dlg.FileList->GetSize().y, dlg.m_panel->ConvertDialogToPixels(wxSize(0, 65)).y);
        if (tiny) {
            for (wxWindow* control : {static_cast<wxWindow*>(dlg.MethodCombo),
                                      static_cast<wxWindow*>(dlg.EncryptButton)})
                EXPECT_TRUE(wxRect(dlg.m_panel->GetClientSize()).Contains(control->GetRect()));
        } else {
            ExpectChildrenInside(dlg.m_panel);
        }
        dlg.Hide();
    }
}

TEST_P(TextFitTest, Dialogs)
{
    {
        SCOPED_TRACE("about");
        CAboutDlg about;
        for (wxWindow* child : about.GetChildren()) {
            if (auto* label = dynamic_cast<wxStaticText*>(child)) ExpectLabelFits(label);
        }
        ExpectControlFits(about.OkButton());
        ExpectChildrenInside(&about);
    }
    struct Prompt {
        int mode, first, second;
    };
    for (const Prompt& prompt :
         {Prompt{0, TextId::EncryptPasswordLabel, TextId::EncryptPasswordRepeat},
          Prompt{1, TextId::DecryptPasswordLabel, TextId::DecryptPasswordHint}}) {
        SCOPED_TRACE(prompt.mode);
        CPassword password;
        password.m_nMode = prompt.mode;
        password.m_strFileLine = "/home/user/letter.txt";
        password.m_strFirstLabel = Text(prompt.first);
        password.m_strSecondLabel = Text(prompt.second);
        password.m_strForBatchLabel = Text(TextId::PasswordForBatch);
        password.m_strStopLabel = Text(TextId::PasswordStop);
        password.TransferDataToWindow();
        ExpectLabelFits(password.FirstLabel());
        if (prompt.mode != 1) ExpectLabelFits(password.SecondLabel());
        ExpectControlFits(password.ForBatchBox());
        ExpectControlFits(password.OkButton());
        ExpectControlFits(password.StopButton());
        ExpectChildrenInside(&password);
        // The longer label of a container the batch's password does not open
        // wraps within the dialog.
        password.m_strFirstLabel = Text(TextId::PasswordBatchFailed);
        password.TransferDataToWindow();
        const wxSize room = password.FirstLabel()->GetClientSize();
        const wxSize extent =
            WrappedExtent(password.FirstLabel(), ToWx(Text(TextId::PasswordBatchFailed)), room.x);
        EXPECT_LE(extent.x, room.x);
        EXPECT_LE(extent.y, room.y);
        ExpectChildrenInside(&password);
    }
    {
        SCOPED_TRACE("language");
        CLanguageSelection language;
        language.m_strPrompt = Text(TextId::LanguageGroup);
        ASSERT_TRUE(language.LoadLanguages());
        ExpectCaptionFits(language.LanguageGroup());
        wxComboBox* combo = language.LanguageCombo();
        for (unsigned i = 0; i < combo->GetCount(); ++i) {
            SCOPED_TRACE(combo->GetString(i).utf8_string());
            // The drop-down arrow takes about a square at the right end.
            EXPECT_LE(TextWidth(combo, combo->GetString(i)),
                      combo->GetClientSize().x - combo->GetClientSize().y);
        }
        ExpectControlFits(language.OkButton());
        ExpectChildrenInside(&language);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedSections, TextFitTest, testing::ValuesIn(ShippedSections()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param.substr(1, 4);
                         });

// The window grows from its template size: the list and the description
// take the extra room and the file column keeps filling the list.
TEST_F(MainWindowTest, GrowsFromItsTemplateSizeAndTheColumnsFillTheList)
{
    TestMainDlg& dlg = Start();
    dlg.InsertFiles({"/data/a"});
    dlg.Show();
    ASSERT_TRUE(WaitFor([&] { return dlg.IsShownOnScreen(); }));
    const wxSize minimum = dlg.GetMinClientSize();
    const wxSize templateSize = dlg.m_panel->ConvertDialogToPixels(wxSize(420, 270));
    EXPECT_GE(minimum.x, templateSize.x);
    EXPECT_GE(minimum.y, templateSize.y);
    // The file and status columns together fill the list.
    wxWindow* rows = dlg.FileList->GetMainWindowOfCompositeControl();
    auto filled = [&] {
        return dlg.FileList->GetColumnWidth(0) + dlg.FileList->GetColumnWidth(1) ==
               rows->GetClientSize().x;
    };
    ASSERT_TRUE(WaitFor(filled));

    const wxSize list = dlg.FileList->GetSize();
    const wxSize info = dlg.InfoText->GetSize();
    dlg.SetClientSize(dlg.GetClientSize() + wxSize(200, 100));
    ASSERT_TRUE(WaitFor([&] { return dlg.FileList->GetSize().x == list.x + 200; }));
    EXPECT_EQ(dlg.FileList->GetSize().y, list.y + 100);
    EXPECT_EQ(dlg.InfoText->GetSize(), info + wxSize(200, 0));
    EXPECT_TRUE(WaitFor(filled));

    dlg.SetClientSize(wxSize(100, 100));
    EXPECT_TRUE(WaitFor([&] { return dlg.GetClientSize() == minimum; }));
    dlg.Hide();
}
