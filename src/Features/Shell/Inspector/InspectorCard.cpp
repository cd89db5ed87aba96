/*
 * Builds a title above a group box, and the label-and-control rows that go into such a box. The
 * two constructors differ in the title widget alone and hand it to build, which creates the rest.
 */
#include "Features/Shell/Inspector/InspectorCard.h"

#include "Shared/UI/SymbolLabel.h"
#include "Shared/UI/TypeScale.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Tessary {

namespace {

constexpr int titleSpacing = 4;

} // namespace

InspectorCard::InspectorCard(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(title);
    // The group box's own title font.
    label->setFont(QApplication::font("QGroupBox"));
    build(label);
}

InspectorCard::InspectorCard(const QString &title, const QString &systemImage, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    auto *label = new SymbolLabel(systemImage, title, this);
    label->setTextFont(TypeScale::cardTitle());
    build(label);
}

// Runs once, from a constructor, after m_title is set, since both accessible names are read from
// it.
void InspectorCard::build(QWidget *titleWidget)
{
    setAccessibleName(m_title);
    m_titleWidget = titleWidget;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(titleSpacing);
    layout->addWidget(titleWidget);
    m_box = new QGroupBox(this);
    m_box->setAccessibleName(m_title);
    // Being the box's own layout, it makes widgets added through contentLayout children of the
    // box.
    m_content = new QVBoxLayout(m_box);
    layout->addWidget(m_box);
}

QWidget *InspectorCard::labelledRow(const QString &title, QWidget *control, QWidget *parent, Qt::Alignment alignment)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(row);
    label->setTextFormat(Qt::PlainText);
    label->setText(title);
    label->setBuddy(control);
    layout->addWidget(label);
    // The stretch takes the spare width, as the control is added with factor 0; that pushes label
    // and control to opposite ends.
    layout->addStretch(1);
    control->setParent(row);
    layout->addWidget(control, 0, alignment);
    return row;
}

} // namespace Tessary
