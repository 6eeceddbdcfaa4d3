// The small quizzes of the lesson pages: each button says whether it is the right answer.
function answer(button, right) {
  var out = document.getElementById("answer");
  out.textContent = right ? "Right! " + button.textContent + " it is." : "Not quite: try another one.";
  out.style.color = right ? "#2f6f3f" : "#a03020";
}
