#pragma once

#include "CalibrationMatrixList.h"

#include <QScopedPointer>
#include <QWidget>

class PreferencesModel;
class QCheckBox;
class QComboBox;
class QLabel;
class Ui_PreferencesClass;

// The preferences dialog. Each opening shows the stored values again; OK stores what the user
// changed, Cancel and Escape nothing.
class PreferencesView : public QWidget
{
    Q_OBJECT
public:
    static const char *const MONITOR_INDEX_PROPERTY;
    static const int DISPLAY_ROWS = 4;

    PreferencesView(PreferencesModel *model, QWidget *parent);
    ~PreferencesView() override;

    // What the contents need: the dialog opens, and is placed, at this size.
    QSize sizeHint() const override;

    void showPage();
    void initDisplayTypes();
    void registerListeners();
    // How long after opening the instrument is asked for its matrices.
    void setMatrixQueryDelay(int milliseconds) { _matrixQueryDelay = milliseconds; }

public slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_btnHelpPreferences_clicked();
    void on_QueryMatrices();
    void populateGammaComboBox();
    void populateDisplayProfileVersionComboBox();
    void populatePrinterProfileVersionComboBox();
    void onUpdateTechnologyType(CalibrationMatrixList calibrationMatrices);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The form's size at the usual desktop fonts.
    static constexpr int FORM_WIDTH = 600;
    static constexpr int FORM_MINIMUM_HEIGHT = 500;
    static constexpr int FORM_MAXIMUM_HEIGHT = 800;

    void alignDisplayColumns();
    void fitToContents();
    struct DisplayRow
    {
        QWidget *widget = nullptr;
        QLabel *name = nullptr;
        QComboBox *technology = nullptr;
        QCheckBox *tavrel = nullptr;
        bool technologyChosen = false;
    };
    struct ShownValues
    {
        QString gamma;
        QString displayVersion;
        QString printerVersion;
        bool luts = false;
        bool checkUpdates = false;
    };

    QScopedPointer<Ui_PreferencesClass> _ui;
    PreferencesModel *_model;
    DisplayRow _rows[DISPLAY_ROWS];
    ShownValues _shown;
    int _matrixQueryDelay = 10;
};
