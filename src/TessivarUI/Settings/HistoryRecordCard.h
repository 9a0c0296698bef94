// One saved dictation in the History tab: when and where it was made and how
// long it took, the text as recognised beside the text delivered, each with a
// copy button, and a delete button that asks first. The tab does the
// deletion; the card only asks for it. Texts are shown as they are.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#ifndef Q_MOC_RUN
#include "Platform/Desktop/Pasteboard.h"
#include "TessivarCore/History/TranscriptionRecord.h"
#endif

namespace tessivar {

class ConfirmAlert;
class SecondaryButton;
class WrappedText;

class HistoryRecordCard : public QWidget {
    Q_OBJECT
public:
    // A text box shows at most this many lines; its copy button copies all.
    static constexpr int textLineLimit = 5;

    HistoryRecordCard(const TranscriptionRecord& record, std::function<void()> onDelete,
        platform::Pasteboard& pasteboard, TimePoint now, QWidget* parent = nullptr);
    ~HistoryRecordCard() override;

    QString headerText() const;
    QString deliveredTitle() const;
    SecondaryButton* deleteButton() const { return m_delete; }
    SecondaryButton* copyOriginalButton() const { return m_copyOriginal; }
    SecondaryButton* copyDeliveredButton() const { return m_copyDelivered; }
    WrappedText* originalText() const { return m_original; }
    WrappedText* deliveredText() const { return m_delivered; }
    // The delete confirmation while it is open.
    ConfirmAlert* deleteConfirmation() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLayout* header(const TranscriptionRecord& record, TimePoint now);
    QWidget* textBox(
        std::string_view title, const std::string& text, bool accented, SecondaryButton*& copy, WrappedText*& shown);
    void askToDelete();

    std::function<void()> m_onDelete;
    platform::Pasteboard& m_pasteboard;
    QString m_headerText;
    QString m_deliveredTitle;
    SecondaryButton* m_delete = nullptr;
    SecondaryButton* m_copyOriginal = nullptr;
    SecondaryButton* m_copyDelivered = nullptr;
    WrappedText* m_original = nullptr;
    WrappedText* m_delivered = nullptr;
    QPointer<ConfirmAlert> m_confirmation;
};

} // namespace tessivar
