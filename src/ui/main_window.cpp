#include "main_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QWindow>

#include "catalogue.h"
#include "colours.h"
#include "field_repair.h"
#include "layout_scale.h"
#include "name_validator.h"
#include "pictures.h"
#include "ui_main_window.h"

namespace {

// The client area the form is designed for, below the menu bar.
constexpr QSize kDesignClientSize{457, 276};

// The names of every item of a game, in code order: the entry at position c is item code c.
QStandardItemModel* makeItemModel(dunmarrow::Game game, QObject* parent) {
    auto* model = new QStandardItemModel(dunmarrow::kItemCodes, 1, parent);
    for (int code = 0; code < dunmarrow::kItemCodes; ++code) {
        const std::string_view name = dunmarrow::itemName(code, game);
        auto* item =
            new QStandardItem(QString::fromLatin1(name.data(), static_cast<int>(name.size())));
        item->setData(code, Qt::UserRole);
        model->setItem(code, item);
    }
    return model;
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<UserInteraction> interaction, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      interaction_(interaction ? std::move(interaction)
                               : std::make_unique<DesktopInteraction>(this)) {
    ui_->setupUi(this);
    itemModels_ = {makeItemModel(dunmarrow::Game::One, this),
                   makeItemModel(dunmarrow::Game::Two, this)};

    ui_->Image1->setPixmap(pictures::banner(devicePixelRatioF()));
    setWindowIcon(pictures::applicationIcon());
    ui_->txtName->setValidator(new NameValidator(ui_->txtName));

    setUpItemSlots();
    applyColours();
    applyLayoutScale();
    connectCommands();
    centreOnScreen();
    ui_->txtName->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::connectCommands() {
    connect(ui_->mnuOpen, &QAction::triggered, this, &MainWindow::openCharacter);
    connect(ui_->mnuSave, &QAction::triggered, this, &MainWindow::saveCharacter);
    connect(ui_->mnuExit, &QAction::triggered, this, &MainWindow::close);
    connect(ui_->mnuAbout, &QAction::triggered, this, &MainWindow::showAbout);
}

void MainWindow::applyColours() {
    QPalette form = ui_->centralwidget->palette();
    form.setColor(QPalette::Window, Qt::black);
    ui_->centralwidget->setPalette(form);
    ui_->centralwidget->setAutoFillBackground(true);
    for (QLabel* label : ui_->centralwidget->findChildren<QLabel*>()) {
        colours::setTextColour(label, colours::kCaption);
    }
}

void MainWindow::applyLayoutScale() {
    QStringList names;
    QString widestName;
    int widestAdvance = -1;
    const QFontMetrics metrics = ui_->txtName->fontMetrics();
    for (const QStandardItemModel* model : itemModels_) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->item(row)->text();
            names << name;
            // Item names are the longest names a character is likely to carry.
            const int advance = metrics.horizontalAdvance(name);
            if (advance > widestAdvance) {
                widestAdvance = advance;
                widestName = name;
            }
        }
    }
    layoutScale_ = requiredLayoutScale(ui_->centralwidget, names, widestName);
    ::applyLayoutScale(ui_->centralwidget, kDesignClientSize, layoutScale_);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
}

void MainWindow::centreOnScreen() {
    const QScreen* shownOn = screen();
    if (shownOn == nullptr) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(shownOn->geometry().center());
    move(frame.topLeft());
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only now is the window's frame known; centre the whole frame, not the client area.
    if (!centredAfterShow_ && !event->spontaneous()) {
        centredAfterShow_ = true;
        adjustSize();
        centreOnScreen();
        // The banner is drawn for the pixel ratio of the screen the window is on, again only
        // when that differs from the ratio it was drawn for.
        const auto drawBanner = [this] {
            if (ui_->Image1->pixmap().devicePixelRatio() != devicePixelRatioF()) {
                ui_->Image1->setPixmap(pictures::banner(devicePixelRatioF()));
            }
        };
        drawBanner();
        connect(windowHandle(), &QWindow::screenChanged, this, drawBanner);
    }
}

std::array<NumericField, 6> MainWindow::numericFields() const {
    using dunmarrow::NumberWidth;
    return {{{ui_->txtExperience, NumberWidth::Int32},
             {ui_->txtGold, NumberWidth::Int32},
             {ui_->txtHitPointsMax, NumberWidth::Int16},
             {ui_->txtHitPointsCurrent, NumberWidth::Int16},
             {ui_->txtSpellPointsMax, NumberWidth::Int16},
             {ui_->txtSpellPointsCurrent, NumberWidth::Int16}}};
}
