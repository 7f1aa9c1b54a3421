"""A reference for the over-the-wire model: filled in later."""


def case_seconds(results, profile, page_set, http, setup):
    return None
