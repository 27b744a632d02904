"""Desktop checks of corvane-app under a virtual display: the window, the page in it through
WebDriver, and the Debian package. scripts/test-desktop runs them all; scripts/webdriver-smoke
runs the WebDriver session alone."""
