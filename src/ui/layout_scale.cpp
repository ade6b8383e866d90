#include "layout_scale.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace dunmarrow {

namespace {

const char* const kDesignGeometry = "designGeometry";

// The geometry the form gave a control, remembered the first time the form is scaled.
QRect designGeometry(const QWidget* widget) {
    const QVariant stored = widget->property(kDesignGeometry);
    return stored.isValid() ? stored.toRect() : widget->geometry();
}

double ratio(int needed, int available) {
    return available > 0 ? static_cast<double>(needed) / available : 1.0;
}

// The width of the widest of some texts in each font asked for. The lists and the name field
// share one font as a rule, so each text is measured once, not once for every control.
class WidestText {
public:
    explicit WidestText(const QStringList& texts) : texts_(texts) {}

    int in(const QFont& font) {
        for (const auto& [measured, widest] : widths_) {
            if (measured == font) {
                return widest;
            }
        }
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString& text : texts_) {
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        widths_.emplace_back(font, widest);
        return widest;
    }

private:
    const QStringList& texts_;
    std::vector<std::pair<QFont, int>> widths_;
};

}  // namespace

double requiredLayoutScale(const QWidget* form, const QStringList& itemNames,
                           const QLineEdit* nameField) {
    double scale = 1.0;
    WidestText widestItemName(itemNames);
    const auto children = form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) {
        const QRect design = designGeometry(child);
        const QFontMetrics metrics = child->fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(child)) {
            if (label->text().isEmpty()) {
                continue;  // a picture: shown at its natural size
            }
            const int margins = 2 * (label->margin() + label->frameWidth());
            scale = std::max(
                {scale, ratio(metrics.horizontalAdvance(label->text()) + margins, design.width()),
                 ratio(metrics.height(), design.height())});
        } else if (const auto* field = qobject_cast<const QLineEdit*>(child)) {
            const QSize minimum = field->minimumSizeHint();
            scale = std::max(scale, ratio(minimum.height(), design.height()));
            if (field == nameField) {  // it must show the widest name
                const int frame = minimum.width() - metrics.maxWidth();
                scale = std::max(scale,
                                 ratio(widestItemName.in(field->font()) + frame, design.width()));
            }
        } else if (const auto* list = qobject_cast<const QComboBox*>(child)) {
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = true;
            const QSize needed = list->style()->sizeFromContents(
                QStyle::CT_ComboBox, &option,
                QSize(widestItemName.in(list->font()), metrics.height()), list);
            scale = std::max({scale, ratio(needed.width(), design.width()),
                              ratio(needed.height(), design.height())});
        }
    }
    // A little headroom, rounded up, so that rounding the scaled sizes never clips a text.
    return std::ceil(scale * 100.0) / 100.0;
}

void applyLayoutScale(QWidget* form, QSize designSize, double scale) {
    const auto scaled = [scale](int design) {
        return static_cast<int>(std::lround(design * scale));
    };
    const auto children = form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const QRect design = designGeometry(child);
        child->setProperty(kDesignGeometry, design);
        child->setGeometry(scaled(design.x()), scaled(design.y()), scaled(design.width()),
                           scaled(design.height()));
    }
    form->setFixedSize(scaled(designSize.width()), scaled(designSize.height()));
}

}  // namespace dunmarrow
