/* Corvanel's skin: a Qt style sheet the window applies at start-up when it finds this file. */
QPushButton {
    color: #1f2a36;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fbfcfd, stop: 1 #e3e8ee);
    border: 1px solid #8a97a6;
    border-radius: 3px;
}
QPushButton:hover {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, stop: 1 #d6e4f3);
    border-color: #3f74b0;
}
QPushButton:pressed {
    background-color: #c9d9ec;
}
QPushButton:focus {
    border-color: #3f74b0;
}
QPushButton:disabled {
    color: #8a8f96;
}
QProgressBar {
    border: 1px solid #8a97a6;
    border-radius: 2px;
    background-color: #ffffff;
    color: #1f2a36;
    text-align: center;
}
QProgressBar::chunk {
    background-color: #6f9fd4;
}
