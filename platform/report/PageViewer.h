#pragma once
// Shows one page of a page list on screen: at page width, whole page or a
// percentage (100% is the sheet's real size at the screen's logical dpi),
// around it a margin of `deadSpace` pixels. Page numbers are 1-based;
// going to a page outside 1..count goes to the nearest one. Callbacks tell
// a preview window when the page or the status text ("Página 2 de 5")
// changes; the scroll bars and the client height are open to it, so it can
// page down through a sheet and on to the next one.
#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <functional>
#include <memory>

class QKeyEvent;
class QMouseEvent;

namespace korva::report {

class PageList;
class Report;
struct RowMark;

class PageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit PageViewer(QWidget* parent = nullptr);
    ~PageViewer() override;

    // The report whose pages this viewer shows; its "Screen" device fills the viewer.
    void SetReport(Report* report);
    Report* GetReport() const { return report_; }
    void SetPages(std::shared_ptr<const PageList> pages);
    const PageList* Pages() const { return pages_.get(); }

    int PageCount() const;
    int AbsolutePageNo() const { return page_; } // 0 while there are no pages
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void GotoPage(int pageNo);

    void SetZoomSetting(ZoomSetting setting);
    ZoomSetting GetZoomSetting() const { return zoomSetting_; }
    void SetZoomPercentage(int percent); // also switches the setting to Percentage
    int ZoomPercentage() const;          // the zoom in effect, whatever the setting
    double PixelsPerMm() const;

    // Prints the shown pages through the printer device (print dialog first).
    bool Print(bool showDialog = true);

    // Opening a drawn row: with OnRowOpen set, the rows CanOpenRow accepts
    // (all, without it) are marked under the mouse, and a double click or
    // Enter on the marked one calls OnRowOpen with it.
    std::function<bool(const RowMark&)> CanOpenRow;
    std::function<void(const RowMark&)> OnRowOpen;
    // The shown page's point under a viewport position, in millimetres of
    // the sheet; the openable row drawn there, if any.
    QPointF SheetPointAt(QPoint viewportPos) const;
    const RowMark* OpenableRowAt(QPoint viewportPos) const;
    const RowMark* MarkedRow() const { return marked_; }
    // What Enter does on the viewer: opens the marked row; false when none is.
    bool OpenMarkedRow();

    QString StatusText() const { return status_; }
    std::function<void(PageViewer&)> OnPageChange;
    std::function<void(PageViewer&)> OnStatusChange;

    QScrollBar* HorizontalBar() const { return horizontalScrollBar(); }
    QScrollBar* VerticalBar() const { return verticalScrollBar(); }
    int ClientHeight() const;
    int ClientWidth() const;

    int deadSpace = 30;
    QColor pageColor = Qt::white;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showPage(int pageNo);
    void updateScrollBars();
    void setStatus(const QString& text);
    QSizeF pageSizeMm() const;
    QRectF sheetRect() const; // the shown page's sheet in viewport pixels
    void markRow(const RowMark* mark);

    Report* report_ = nullptr;
    std::shared_ptr<const PageList> pages_;
    int page_ = 0;
    ZoomSetting zoomSetting_ = ZoomSetting::PageWidth;
    int percent_ = 100;
    QString status_;
    const RowMark* marked_ = nullptr; // on the shown page, under the mouse
};

} // namespace korva::report
