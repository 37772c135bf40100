#pragma once

#include <QWidget>

class QLabel;
class TextView;

// Picture2: the strip along the bottom of the main window with four facts about the document in
// Label1(0) (line count), Label1(1) (caret), Label1(3) (code-page tag) and Label1(2) (file label).
// Places and sizes are kept in twips and drawn at twipsPerPixel (15 at 96 dots per inch). The owner docks
// the panel to the bottom and binds the view's SelChange to onSelChange.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int PanelHeight = 410;
    static constexpr int FileLabelLeft = 3570;

    explicit StatusBar(TextView& view, QWidget* parent = nullptr, double twipsPerPixel = 15.0);

    // Label1(0) to Label1(3); nullptr for any other index.
    QLabel* Label1(int index) const;
    double twipsPerPixel() const { return twipsPerPixel_; }

    // Sets the tag, the line count, the caret field and the file label, in that order.
    void RefreshStatus(const QString& fileLabel, const QString& codePageTag);

    // Width of Label1(2) in twips: the window layout stretches it at every resize.
    int fileLabelWidth() const;
    void setFileLabelWidth(int twips);

    // Pieces of the view's text split at every CR LF: 0 for an empty text.
    static int lineCount(const TextView& view);

public slots:
    // First step of the selection-change handler: " Sel " and the caret.
    void onSelChange();

private:
    int toPixels(int twips) const;
    void fitFont();

    TextView& view_;
    double twipsPerPixel_;
    QLabel* labels_[4] = {};
};
