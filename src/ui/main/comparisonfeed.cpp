#include "ui/main/comparisonfeed.h"

#include <QSlider>
#include <QWidget>

#include "model/filelistmodel.h"
#include "ui/compare/profilecomparison.h"

ComparisonFeed::ComparisonFeed(const Controls &controls, QObject *parent)
    : QObject(parent)
    , m_ui(controls)
{}

ProfileFigures ComparisonFeed::figures() const
{
    ProfileFigures figures;
    for (int profile = kRateMin; profile <= kRateMax; ++profile)
        figures.names[size_t(profile)] = ProfileName(profile);
    figures.seconds = m_ui.model->totalSecondsByProfile(m_ui.availability->value());
    figures.current = m_ui.rate->value();
    figures.availabilityPercent = m_ui.availability->value();
    figures.selected = m_ui.selectedCount();
    return figures;
}

void ComparisonFeed::show()
{
    ProfileComparison *window = ProfileComparison::Show(figures(), m_ui.window, m_ui.client->font());
    if (m_window == window)
        return;
    m_window = window;
    connect(window, &ProfileComparison::profileChosen, m_ui.rate, &QSlider::setValue);
}

void ComparisonFeed::update()
{
    if (m_window)
        m_window->setFigures(figures());
}

void ComparisonFeed::close()
{
    if (m_window)
        m_window->close();
}
