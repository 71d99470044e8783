#pragma once
// What the encryption and decryption batches need from the window (or the
// terminal, or a test) that runs them. The batches know nothing else of it.

#include <string>

struct PasswordRequest {
    bool twoFields = true;  // true: password and repetition (encrypting)
    std::string fileLine;   // shortened path of the file
    std::string label1;     // label of the password field
    std::string label2;     // label of the repetition field (or the hint in one-field mode)
};

class BatchFrontEnd {
public:
    virtual ~BatchFrontEnd() = default;

    // Translated text by number.
    virtual std::string Text(int number) = 0;

    // Yes/No question with the question icon; true for Yes.
    virtual bool Ask(const std::string& message) = 0;
    // Message with an OK button.
    virtual void Tell(const std::string& message) = 0;

    // Asks the password for one file. Returns false when the prompt was closed
    // without an accepted password; `password` is then left empty.
    virtual bool AskPassword(const PasswordRequest& request, std::string& password) = 0;

    // The information text under the method list.
    virtual void SetInfo(const std::string& text) = 0;

    virtual void ShowProgress(bool show) = 0;
    virtual void SetProgress(int position) = 0;  // 0..100
    virtual void EnableButtons(bool enable) = 0;  // Add, Remove, Decrypt, Encrypt

    // The method description timer: stopped for the whole batch; restarting
    // also forces the description to be shown afresh at the next tick.
    virtual void StopMethodTimer() = 0;
    virtual void RestartMethodTimer() = 0;

    // The method the batch is working with (a container's method while
    // decrypting). The window mirrors it in its m_nMethod.
    virtual void SetCurrentMethod(int method) { (void)method; }

    // Lets pending window events through so that the window stays responsive.
    virtual void Pump() = 0;

    // True once the front end wants the batch to end before the next file
    // (asked after every password prompt). Files already done stay done; no
    // closing message is shown.
    virtual bool StopRequested() { return false; }

    // The file list: the batch always works on row 0.
    virtual int RowCount() = 0;
    virtual std::string RowPath(int row) = 0;
    virtual void DeleteRow(int row) = 0;
};
