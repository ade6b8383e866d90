#include "message_box.h"

#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>

#include "window_texts.h"

namespace dunmarrow {

namespace {

// Anything around an @ up to a space, a quotation mark or an angle bracket.
const QRegularExpression& emailAddress() {
    static const QRegularExpression address(QStringLiteral(R"([^\s<>"]+@[^\s<>"]+)"));
    return address;
}

// Whether plain text laid out in that font and width breaks a line inside an e-mail address.
// Each of its lines is wrapped on its own, at word boundaries, as the box's label wraps it.
bool splitsAnAddress(const QString& text, const QFont& font, int width) {
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WordWrap);
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(wrapping);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
        }
        layout.endLayout();
        for (const QRegularExpressionMatch& address : emailAddress().globalMatch(paragraph)) {
            for (int line = 1; line < layout.lineCount(); ++line) {
                const int start = layout.lineAt(line).textStart();
                if (start > address.capturedStart() && start < address.capturedEnd()) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Widens a message box's text, where needed, so that no line breaks inside an e-mail address:
// the box's own wrapping would break one at its hyphen. The text itself is left as it is.
class AddressKeeper : public QObject {
public:
    AddressKeeper(QMessageBox* box, QLabel* label) : QObject(box), box_(box), label_(label) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && !adjusting_ && box_->isVisible()) {
            keepAddressesWhole();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void keepAddressesWhole() {
        const int frame = label_->width() - label_->contentsRect().width();
        const int widest = label_->screen()->availableGeometry().width() / 2;
        int width = label_->contentsRect().width();
        while (width < widest && splitsAnAddress(box_->text(), label_->font(), width)) {
            ++width;
        }
        if (width == label_->contentsRect().width()) {
            return;
        }
        adjusting_ = true;
        label_->setMinimumWidth(width + frame);
        box_->setText(box_->text());  // sizes the box again for the wider text
        adjusting_ = false;
    }

    QMessageBox* box_;
    QLabel* label_;
    bool adjusting_ = false;
};

}  // namespace

void showMessageBox(QMessageBox::Icon icon, const QString& text, const QString& details,
                    QWidget* parent, std::function<void()> closed) {
    auto* box = new QMessageBox(icon, texts::kProgramTitle, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Shown as the plain text it is, whatever it holds (a path may look like markup).
    box->setTextFormat(Qt::PlainText);
    box->setDetailedText(details);
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        new AddressKeeper(box, label);
    }
    QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] {
        if (closed) {
            closed();
        }
    });
    if (parent != nullptr) {
        box->open();
    } else {
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
    }
}

}  // namespace dunmarrow
