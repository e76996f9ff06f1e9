#include "ui/platform/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace vormel {

namespace {
TFileDialogHook& Hook() {
    static TFileDialogHook Instance;
    return Instance;
}
// The folder of the file last chosen in either dialog: the next dialog opens there, as the
// platform's own dialogs remember their last folder. Empty until a file was chosen: the current
// folder then.
QString& LastFolder() {
    static QString Folder;
    return Folder;
}

// Qt's dialog with the default extension added as the form means it: only to a typed name that
// does not exist as typed and has no extension of its own, so an existing file without one can
// still be chosen (Qt's own default suffix is added to every name without a dot). The dialog
// runs in Qt's any-file mode and checks that the file exists itself, after the extension: Qt's
// existing-file mode disables the button for a typed "map" although "map.smc" is there, so only
// Enter would take it.
class TExtensionDialog : public QFileDialog {
public:
    TExtensionDialog(QWidget* Owner, const QString& Title, QString Extension, bool MustExist)
        : QFileDialog(Owner, Title), Extension(std::move(Extension)), MustExist(MustExist) {}

protected:
    void accept() override {
        const QStringList Typed = selectedFiles();
        if (Typed.size() == 1) {
            QFileInfo Name(Typed.first());
            if (!Extension.isEmpty() && !Name.exists() && Name.suffix().isEmpty()) {
                Name.setFile(Typed.first() + QLatin1Char('.') + Extension);
                selectFile(Name.filePath());
            }
            if (MustExist && !Name.exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("%1\nFile not found.\nPlease verify the "
                                                    "correct file name was given.")
                                         .arg(Name.fileName()));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QString Extension;
    bool MustExist;
};

// The name column: at most this wide to fit its names, and at least this wide when the screen
// leaves too little room for every column; in characters. Longer names are elided.
constexpr int NameColumnCharacters = 48;
constexpr int NarrowestNameCharacters = 16;

// How many pixels the shown columns of Details take beyond its viewport.
int ColumnsPastView(const QTreeView& Details) {
    const QHeaderView* Header = Details.header();
    int Needed = 0;
    for (int Column = 0; Column < Header->count(); ++Column) {
        if (!Header->isSectionHidden(Column)) Needed += Header->sectionSize(Column);
    }
    return Needed - Details.viewport()->width();
}

// Qt's dialog opens with fixed column widths that cut sizes and types short ("512...KiB"). Each
// time a folder has been read, every column is fitted to what it shows and the dialog widened,
// within the screen, until all columns are in view (the folder list keeps its width); what the
// screen has no room for comes off the name column, whose names may be elided.
void FitColumnsToContents(QFileDialog& Dialog) {
    auto* Files = Dialog.findChild<QFileSystemModel*>();
    auto* Details = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!Files || !Details) return;
    if (auto* Panes = Dialog.findChild<QSplitter*>(QStringLiteral("splitter"))) {
        Panes->setStretchFactor(0, 0);
        Panes->setStretchFactor(1, 1);
    }
    QObject::connect(Files, &QFileSystemModel::directoryLoaded, &Dialog, [&Dialog, Details] {
        QHeaderView* Header = Details->header();
        const int CharWidth = Details->fontMetrics().averageCharWidth();
        for (int Column = 0; Column < Header->count(); ++Column) {
            if (!Header->isSectionHidden(Column)) Details->resizeColumnToContents(Column);
        }
        Header->resizeSection(0,
                              std::min(Header->sectionSize(0), NameColumnCharacters * CharWidth));
        const int Missing = ColumnsPastView(*Details);
        if (Missing <= 0) return;
        const QScreen* Screen =
            Dialog.screen() ? Dialog.screen() : QGuiApplication::primaryScreen();
        const int Room = Screen ? Screen->availableGeometry().width() : Dialog.width() + Missing;
        Dialog.resize(std::min(Dialog.width() + Missing, Room), Dialog.height());
        // Once the widened dialog is laid out.
        QTimer::singleShot(0, Details, [Details, CharWidth] {
            const int StillMissing = ColumnsPastView(*Details);
            if (StillMissing <= 0) return;
            QHeaderView* Names = Details->header();
            Names->resizeSection(0, std::max(Names->sectionSize(0) - StillMissing,
                                             NarrowestNameCharacters * CharWidth));
        });
    });
}

}  // namespace

void SetFileDialogHook(TFileDialogHook NewHook) { Hook() = std::move(NewHook); }

QStringList NameFiltersFromFilter(const QString& Filter) {
    QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList Result;
    for (qsizetype i = 0; i + 1 < Parts.size(); i += 2) {
        QString Label = Parts[i];
        QString Patterns = Parts[i + 1];
        Patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // "*.*" means every file where it comes from; here it would leave out names without a dot.
        if (Patterns == QStringLiteral("*.*")) {
            Patterns = QStringLiteral("*");
            Label.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
        }
        QString Bracketed = QStringLiteral("(") + Patterns + QStringLiteral(")");
        Result << (Label.endsWith(Bracketed) ? Label : Label + QLatin1Char(' ') + Bracketed);
    }
    return Result;
}

bool TFileDialog::Execute(QWidget* Owner) {
    if (Hook()) {
        std::optional<QString> Answer = Hook()(*this);
        if (!Answer) return false;
        FileName = *Answer;
        return true;
    }
    TExtensionDialog Dialog(Owner, Title, DefaultExt, FileMustExist);
    // Qt's own dialog, because platform dialogs may ignore ExistingFile in save mode.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setAcceptMode(Kind == TFileDialogKind::Save ? QFileDialog::AcceptSave
                                                       : QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile);
    // The editor asks its own question before it writes into an existing file.
    Dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList Filters = NameFiltersFromFilter(Filter);
    Dialog.setNameFilters(Filters);
    if (FilterIndex >= 1 && FilterIndex <= Filters.size()) {
        Dialog.selectNameFilter(Filters[FilterIndex - 1]);
    }
    if (!LastFolder().isEmpty()) Dialog.setDirectory(LastFolder());
    if (!InitialName.isEmpty()) {
        Dialog.setDirectory(QFileInfo(InitialName).absolutePath());
        Dialog.selectFile(QFileInfo(InitialName).fileName());
        // Selected once the dialog shows, so that typing replaces it and Enter takes it.
        QTimer::singleShot(0, &Dialog, [&Dialog] {
            if (auto* Name = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                Name->selectAll();
            }
        });
    }
    FitColumnsToContents(Dialog);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
    FileName = Dialog.selectedFiles().first();
    LastFolder() = QFileInfo(FileName).absolutePath();
    return true;
}

}  // namespace vormel
